#pragma once
// The link between a Signal and one of its listeners. Connecting returns a
// Connection; the listener stays connected while the Connection lives and is
// removed when it is destroyed or disconnect() is called. release() hands the
// listener to the signal for good (it then lives as long as the signal, or
// until its owner component is gone).
#include <cstdint>
#include <memory>

namespace ish {

namespace detail {
class SlotListBase {
public:
    virtual ~SlotListBase() = default;
    virtual void remove(uint64_t id) = 0;
    [[nodiscard]] virtual bool contains(uint64_t id) const = 0;
};
}  // namespace detail

class Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<detail::SlotListBase> list, uint64_t id) : list_(std::move(list)), id_(id) {}
    ~Connection() { disconnect(); }
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Removes the listener now (nothing happens when it is already gone).
    void disconnect();
    // Keeps the listener connected for the signal's whole life.
    void release();
    // The listener is still connected.
    [[nodiscard]] bool connected() const;

private:
    std::weak_ptr<detail::SlotListBase> list_;
    uint64_t id_ = 0;
};

}  // namespace ish
