#pragma once
// The program's private temporary folder of a test run goes when the run ends.
#include <filesystem>

#include <gtest/gtest.h>

#include "common/routines/U_Arquivos.h"

namespace testes {

class PastaDoTeste : public ::testing::Environment {
public:
    void TearDown() override { std::filesystem::remove_all(PastaTemporaria()); }
};
inline const auto* const pastaDoTeste = ::testing::AddGlobalTestEnvironment(new PastaDoTeste);

}  // namespace testes
