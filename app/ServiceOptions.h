#pragma once
// What the command line asks of the outside services, applied to a fresh
// engine before its first scene:
//   --ads house        the built-in house adverts are drawn, headless too (a
//                      windowed run always draws them), so a script can see
//                      and close them
//   --ads record       the adverts are recorded (the report's "ads") but never
//                      drawn, windowed too
//   --analytics-url U  analytics events are uploaded to the collector at U as
//                      well (it overrides the data folder's services.json)
namespace ish {

class Engine;
struct AppOptions;

// The option values are checked by the command line already.
void apply_service_options(Engine& engine, const AppOptions& options);

}  // namespace ish
