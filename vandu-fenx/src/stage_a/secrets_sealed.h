#pragma once
// Sealed secrets: a Kubernetes SealedSecret keeps its values under
// "encryptedData:", each encrypted for the cluster's private key so that
// the manifest can be published. Their key words ("password:") are those
// of secrets, and their values are long and random, but they are
// ciphertext, not credentials.
#include <vector>

#include "stage_a/secrets.h"

namespace fenx {

class TextScan;

// The mapping's name: its pattern, and its row for the census.
const GatedPattern& sealed_mapping_gated_pattern();
const Regex& sealed_mapping_pattern();

// Drops the findings that are values of an "encryptedData" mapping: its
// nearest line above that is indented less opens it, or, in text that a
// PDF took the indentation from, the nearest line above that opens a
// mapping with no indented line between.
void drop_sealed_values(const TextScan& scan, std::vector<SecretMatch>& found);

}  // namespace fenx
