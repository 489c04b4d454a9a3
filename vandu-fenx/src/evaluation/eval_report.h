#pragma once
// The two renderings of an evaluation report: Markdown for people, JSON for
// tools that track the numbers over time.
#include <string>
#include <string_view>

#include "evaluation/evaluation.h"

namespace fenx {

std::string eval_markdown(const EvalReport& report, std::string_view title);

// Pretty-printed, fields in record order, no final line end.
std::string eval_report_json(const EvalReport& report);

}  // namespace fenx
