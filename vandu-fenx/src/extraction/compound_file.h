#pragma once
// Names in the directory of a compound file (the container of legacy office
// documents), which tell a Word document from a workbook or a presentation.
#include <string>
#include <string_view>
#include <vector>

namespace fenx {

// True when the bytes start with the compound-file signature.
bool is_compound_file(std::string_view bytes);

// Names of the storages and streams in the directory, as far as the bytes
// hold it (a damaged or truncated file yields what could be read). Non-ASCII
// characters of a name become "?".
std::vector<std::string> compound_file_entry_names(std::string_view bytes);

}  // namespace fenx
