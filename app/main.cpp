// The ironshift program. Ctrl-C or a termination request ends a run between
// frames, so the saved settings are closed cleanly and the report is written.
#include "app/App.h"

#include <atomic>
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

namespace {

std::atomic<bool> g_interrupt{false};

extern "C" void on_signal(int) { g_interrupt.store(true); }

}  // namespace

int main(int argc, char** argv) {
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return ish::App::run(args, std::cout, std::cerr, &g_interrupt);
}
