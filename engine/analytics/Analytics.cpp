#include "engine/analytics/Analytics.h"

#include "engine/analytics/JsonLinesSink.h"
#include "engine/analytics/ServiceSettings.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/platform/Threads.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

namespace ish {

ISH_REGISTER_SYSTEM(Analytics);

namespace {

// 128 random bits as 32 hex digits: unique per run, whatever the game seed.
std::string new_session_id() {
    std::random_device device;
    std::string id;
    for (int i = 0; i < 4; ++i) id += fmt::format("{:08x}", static_cast<uint32_t>(device()));
    return id;
}

std::string utc_now() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    return fmt::format("{}.{:03d}Z", text, static_cast<int>(ms));
}

}  // namespace

Analytics::Analytics(Engine& engine) : data_dir_(engine.config().data_dir), session_(new_session_id()) {
    if (!data_dir_.empty()) {
        event_file_ = data_dir_ / JsonLinesSink::kFileName;
        read_settings_file();
    }
}

Analytics::~Analytics() {
    // The event file gets everything still queued; a collector that is
    // answering gets a moment for the last events, and whatever it has not
    // taken by then waits for the next run.
    if (worker_) worker_->stop(std::chrono::milliseconds(1000));
    for (Check& c : checks_) c.thread.join();
    report_queue_problem();
    write_posted_lines();
}

Analytics& Analytics::current() {
    Analytics* analytics = Engine::current().get<Analytics>();
    if (analytics == nullptr) throw std::logic_error("the analytics module is not part of this program");
    return *analytics;
}

std::filesystem::path Analytics::queue_file() const {
    return data_dir_.empty() ? std::filesystem::path() : data_dir_ / EventQueue::kFileName;
}

void Analytics::read_settings_file() {
    std::vector<std::string> problems;
    ServiceSettings settings = ServiceSettings::read(data_dir_ / kSettingsFile, problems);
    for (const std::string& problem : problems) log("Analytics: " + problem);
    collector_key_ = std::move(settings.collector_key);
    if (settings.collector) use_collector(std::move(*settings.collector));
}

bool Analytics::set_collector(std::string_view url, std::string& problem) {
    std::optional<CollectorAddress> address = CollectorAddress::parse(url, problem);
    if (!address) return false;
    use_collector(std::move(*address));
    return true;
}

void Analytics::use_collector(CollectorAddress address) {
    collector_address_ = std::move(address);
    logf("Analytics: events are uploaded to {}", collector_address_->shown());
    if (!collector_key_.empty() && collector_address_->scheme == "http" && !collector_address_->is_loopback() &&
        !warned_plain_key_) {
        warned_plain_key_ = true;
        logf("Analytics: the collector key goes to {} without encryption (http://, not on this machine); use an "
             "https:// address to keep it secret",
             collector_address_->origin());
    }
    if (worker_) {
        worker_->set_sink(std::make_shared<HttpBatchUploader>(*collector_address_, collector_key_, upload_timing_));
    }
}

void Analytics::clear_collector() {
    collector_address_.reset();
    if (worker_) worker_->remove_sink("collector");
}

std::optional<std::string> Analytics::collector() const {
    if (!collector_address_) return std::nullopt;
    return collector_address_->shown();
}

void Analytics::set_delivery_timing(UploadTiming upload, RetryTiming retry) {
    upload_timing_ = upload;
    retry_timing_ = retry;
    if (worker_) worker_->set_timing(retry);
}

void Analytics::start_delivery() {
    if (worker_) return;
    queue_ = std::make_unique<EventQueue>(queue_file());
    report_queue_problem();
    // Both sinks from the worker's first pass: with the event file alone at
    // first, the rows a killed run left would be dropped once the file had
    // them, before the collector was added.
    std::vector<std::shared_ptr<EventSink>> sinks;
    if (!data_dir_.empty()) sinks.push_back(std::make_shared<JsonLinesSink>(event_file_));
    if (collector_address_) {
        sinks.push_back(std::make_shared<HttpBatchUploader>(*collector_address_, collector_key_, upload_timing_));
    }
    worker_ = std::make_unique<DeliveryWorker>(*queue_, [this](std::string line) { post_line(std::move(line)); },
                                               retry_timing_, std::move(sinks));
}

void Analytics::report_queue_problem() {
    if (!queue_) return;
    if (const std::string problem = queue_->take_problem(); !problem.empty()) log("Analytics: " + problem);
}

void Analytics::begin_frame(Engine& /*engine*/) {
    if (first_frame_) {
        first_frame_ = false;
        std::error_code ec;
        if (!data_dir_.empty() && std::filesystem::exists(queue_file(), ec)) start_delivery();
    }
    join_finished_checks();
    // Without threads the delivery runs here, from the frame.
    if (worker_) worker_->pump();
    write_posted_lines();
}

void Analytics::join_finished_checks() {
    std::erase_if(checks_, [](Check& c) {
        if (!c.done->load(std::memory_order_acquire)) return false;
        c.thread.join();  // its function has returned: this only waits for the thread's exit
        return true;
    });
}

void Analytics::log_event(std::string_view name) {
    sent_.emplace_back(name);
    if (!delivering()) return;
    start_delivery();
    AnalyticsEvent event;
    event.id = fmt::format("{}-{}", session_, next_number_++);
    event.name = std::string(name);
    event.time = utc_now();
    event.session = session_;
    queue_->append(event);
    report_queue_problem();
    worker_->wake();
}

bool Analytics::wait_until_delivered(std::chrono::milliseconds timeout) {
    if (!worker_) return true;
    return worker_->wait_until_drained(timeout);
}

std::size_t Analytics::waiting_for_collector() {
    if (!collector_address_) return 0;
    start_delivery();
    return queue_->pending("collector");
}

std::size_t Analytics::count(std::string_view name) const {
    return static_cast<std::size_t>(std::count(sent_.begin(), sent_.end(), name));
}

void Analytics::check_dependencies(std::function<void(Readiness)> on_done) {
    // The queue is opened here, on the main thread, so the worker only reads
    // what the main thread set up.
    if (!data_dir_.empty()) start_delivery();
    const bool queue_on_disk = !queue_ || queue_->durable();
    join_finished_checks();
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto check = [folder = data_dir_, queue_on_disk, on_done = std::move(on_done), done] {
        Readiness result = Readiness::Available;
        if (!folder.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(folder, ec);
            // Opening for appending creates the file when it is missing and
            // never touches what it already holds.
            std::ofstream probe(folder / JsonLinesSink::kFileName, std::ios::out | std::ios::app | std::ios::binary);
            if (!std::filesystem::is_directory(folder, ec) || !probe.is_open() || !queue_on_disk) {
                result = Readiness::DataFolderUnusable;
            }
        }
        if (on_done) on_done(result);
        done->store(true, std::memory_order_release);
    };
    // Without threads the check is quick enough for the frame that asks.
    if (!can_start_threads()) {
        check();
        return;
    }
    checks_.push_back(Check{std::thread(std::move(check)), std::move(done)});
}

void Analytics::post_line(std::string line) {
    std::lock_guard lock(lines_mutex_);
    posted_lines_.push_back(std::move(line));
}

void Analytics::post_line_once(std::string line) {
    std::lock_guard lock(lines_mutex_);
    if (!posted_once_.insert(line).second) return;
    posted_lines_.push_back(std::move(line));
}

void Analytics::write_posted_lines() {
    std::vector<std::string> lines;
    {
        std::lock_guard lock(lines_mutex_);
        lines.swap(posted_lines_);
    }
    for (const std::string& line : lines) log(line);
}

}  // namespace ish
