/*
 * Ties a listener's id to a weak reference to its signal's list, so disconnecting also works after
 * the list is gone; id 0 marks an empty connection.
 */
#include "engine/ui/Connection.h"

#include <utility>

namespace ish {

Connection::Connection(Connection&& other) noexcept
    : list_(std::move(other.list_)), id_(std::exchange(other.id_, 0)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        // Removes the listener held so far, which would otherwise stay connected with no owner.
        disconnect();
        list_ = std::move(other.list_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void Connection::disconnect() {
    if (id_ == 0) return;
    if (auto list = list_.lock()) list->remove(id_);
    list_.reset();
    id_ = 0;
}

void Connection::release() {
    list_.reset();
    id_ = 0;
}

bool Connection::connected() const {
    if (id_ == 0) return false;
    auto list = list_.lock();
    return list != nullptr && list->contains(id_);
}

}  // namespace ish
