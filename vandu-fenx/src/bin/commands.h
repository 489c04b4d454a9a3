#pragma once
// The command handlers, one per command, each in its own file. A handler
// creates what it needs, owns it for the life of the command and returns
// success or the error text that main reports as "error: {}".
#include <optional>

#include "bin/command_args.h"
#include "util/result.h"

namespace fenx {

Status classify_command(ClassifyArgs args);
Status embed_command(EmbedArgs args);
Status models_command(ModelsCommand command);
Status eval_command(EvalArgs args);
Status doctor_command();
Status taxonomy_command();
Status rules_command(std::optional<RulesCommand> command);
Status tags_command(TagsCommand command);
Status prompts_command(PromptsCommand command);
Status label_command(LabelArgs args);

// Executes the command: hands it to its handler and returns the outcome.
Status run(Command command);

}  // namespace fenx
