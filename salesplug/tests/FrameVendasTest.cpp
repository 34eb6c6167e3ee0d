// The sales library's start-up and unload: the dialog of the second
// connection in place of the report search, every object freed in the order
// of creation and every global instance empty afterwards.
#include <gtest/gtest.h>

#include "common/data/U_Datamodule_Library.h"
#include "common/errors/U_Erro.h"
#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/C_PesquisaGlobal2.h"
#include "common/forms/C_PesquisaGlobal5.h"
#include "common/forms/C_PesquisaGlobal5Report.h"
#include "finplug/frame/LibraryFrame.h"
#include "finplug/frame/tests/OrdemObjetos.h"
#include "salesplug/C_PesquisaGlobalXE.h"
#include "salesplug/U_FrameVendas.h"

namespace {

TEST(FrameVendas, CreatesTheSecondConnectionSearchInPlaceOfTheReportSearch) {
    const std::vector<std::string> ordem = {"F_PesquisaGlobal",   "F_PesquisaGlobal2", "F_PesquisaGlobal5",
                                            "F_PesquisaGlobalXE", "F_Erro",            "DataModule_Library"};
    frame::SetSearchDialogs(vendas::DialogosVendas());
    frame::CriaObjetosGlobais();
    EXPECT_EQ(frame_teste::ObjetosDaAplicacao(), ordem);
    EXPECT_EQ(F_PesquisaGlobal5Report, nullptr);
    ASSERT_NE(F_PesquisaGlobalXE, nullptr);
    EXPECT_EQ(F_PesquisaGlobalXE->Owner(), &ui::Application());
    {
        frame_teste::VigiaLiberacao vigia;
        frame::LibExit();
        EXPECT_EQ(vigia.Liberados, ordem);
    }
    EXPECT_TRUE(frame_teste::ObjetosDaAplicacao().empty());
    EXPECT_EQ(F_PesquisaGlobal, nullptr);
    EXPECT_EQ(F_PesquisaGlobal2, nullptr);
    EXPECT_EQ(F_PesquisaGlobal5, nullptr);
    EXPECT_EQ(F_PesquisaGlobalXE, nullptr);
    EXPECT_EQ(F_Erro, nullptr);
    EXPECT_EQ(DataModule_Library, nullptr);
    frame::SetSearchDialogs({});
}

}  // namespace
