#pragma once
// The fixture of the end-to-end command tests: a vault in a private home, and
// the built `vandu` to run over it.
#include <gtest/gtest.h>

#include "vandu_run.h"
#include "vault_fixture.h"

namespace vandu::testing {

class VaultCommandTest : public ::testing::Test {
 protected:
  explicit VaultCommandTest(FixtureSchema schema = {}) : vault_(run_.app_dir(), schema) {}
  VanduRun run_;
  VaultFixture vault_;
};

}  // namespace vandu::testing
