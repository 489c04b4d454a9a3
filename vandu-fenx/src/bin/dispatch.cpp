#include <utility>

#include "bin/commands.h"

namespace fenx {

namespace {
// The dispatch table: one entry per alternative of Command, in its order.
template <class... Handlers>
struct DispatchTable : Handlers... {
  using Handlers::operator()...;
};
template <class... Handlers>
DispatchTable(Handlers...) -> DispatchTable<Handlers...>;
}  // namespace

Status run(Command command) {
  return std::visit(DispatchTable{
                        [](ClassifyArgs& args) { return classify_command(std::move(args)); },
                        [](EmbedArgs& args) { return embed_command(std::move(args)); },
                        [](ModelsCommand& sub) { return models_command(std::move(sub)); },
                        [](EvalArgs& args) { return eval_command(std::move(args)); },
                        [](DoctorCommand&) { return doctor_command(); },
                        [](TaxonomyCommand&) { return taxonomy_command(); },
                        [](std::optional<RulesCommand>& sub) { return rules_command(std::move(sub)); },
                        [](TagsCommand& sub) { return tags_command(std::move(sub)); },
                        [](PromptsCommand& sub) { return prompts_command(std::move(sub)); },
                        [](LabelArgs& args) { return label_command(std::move(args)); },
                    },
                    command);
}

}  // namespace fenx
