/*
 * Gives the certificate tests a database in memory, a screen that reads from it and text forms of
 * what the printer recorded. A test sets up its data, calls Prepara, runs the routine and then
 * reads the recorded calls or pages. The screen's queries and the tests' own SQL share one
 * connection, so each sees the other's changes at once.
 */
#include "certificates/frame/tests/CertificadoFixture.h"

#include <fstream>
#include <sstream>

#include "certificates/frame/MotorPagina.h"
#include "database/testing/BancoModelo.h"
#include "platform/rtl/DateTime.h"

void CertificadoFixture::SetUp() {
    conn_ = testes::AbreBancoModeloEmMemoria(true);
    base_.SetDatabaseName("Data_Base");
    // The component takes over the handle of conn_, which makes queries that name "Data_Base"
    // reach the memory database.
    base_.AdoptHandle(conn_->Handle());
    tela_ = ui::MakeOwned<hostscreens::TF_CertificadoInspecao>("F_CertificadoInspecao");
}

void CertificadoFixture::TearDown() {
    // The screen goes first, while its queries still have a database; then the handle is given up
    // without the component closing it, and any clock a test set is removed.
    tela_.reset();
    base_.DropHandle();
    rtl::SetClock(nullptr);
}

void CertificadoFixture::MetodoC(bool ligado) {
    conn_->Execute(ligado ? "UPDATE KORVA.CONFIG_KORVA SET CALCULO_FATURAMENTO = 'METODO_C'"
                          : "UPDATE KORVA.CONFIG_KORVA SET CALCULO_FATURAMENTO = NULL");
}

// The queries are filled before the page is prepared, and the printer opens last. Without a
// profile the page is not prepared and the Produto layout is used.
void CertificadoFixture::Prepara(const std::vector<int64_t>& pedidos, const certificados::TPerfilCertificado* perfil) {
    hostscreens::PreparaCertificado(*tela_, pedidos, perfil ? perfil->Desenho : hostscreens::TDesenhoRelatorio::Produto);
    if (perfil) certificados::PreparaPagina(*perfil, *tela_);
    tela_->RDprint1->Abrir();
}

std::string TextoChamadas(const print::TRDprint& rd) {
    std::ostringstream out;
    for (const print::TRDprintChamada& c : rd.Chamadas()) {
        out << c.Pagina << '\t' << c.Operacao << '\t' << c.Linha << '\t' << c.Coluna << '\t' << c.Fonte << '\t'
            << c.Componente << '\t' << c.Texto;
        // A line has seven fields, and an eighth only when the call recorded a result.
        if (!c.Resultado.empty()) out << '\t' << c.Resultado;
        out << '\n';
    }
    return out.str();
}

std::string Junta(const std::vector<std::string>& paginas) {
    std::string texto;
    for (size_t i = 0; i < paginas.size(); ++i) texto += "---- página " + std::to_string(i + 1) + "\n" + paginas[i];
    return texto;
}

std::string CertificadoFixture::Chamadas() const { return TextoChamadas(*tela_->RDprint1); }

std::vector<std::string> CertificadoFixture::Paginas() const { return tela_->RDprint1->TextoPaginas(); }

int64_t CertificadoFixture::Conta(const std::string& sql) {
    auto st = conn_->Prepare(sql);
    // The -1 for a query without rows keeps that case apart from a count of 0.
    return st->Step() ? st->Column(0).AsInt64() : -1;
}

// Items can only be removed: an n above the number loaded changes nothing.
void CertificadoFixture::Itens(int64_t nota, int n) {
    conn_->Execute("DELETE FROM KORVA_VEN.ITEM_SAIDA_PRODUTO WHERE SEQUENCIAL_NOTA_SAIDA = " + std::to_string(nota) +
                   " AND SEQUENCIAL_ITEM > " + std::to_string(n));
}

// Gives "page:line:column:text" for the texts that begin with the prefix. Texts longer than 20
// characters are cut there and end in "~", so expectations must be written the same way.
std::vector<std::string> CertificadoFixture::Onde(const std::string& prefixo) const {
    std::vector<std::string> r;
    for (const auto& c : Log().Chamadas())
        if (c.Operacao != "Novapagina" && c.Texto.rfind(prefixo, 0) == 0)
            r.push_back(std::to_string(c.Pagina) + ":" + std::to_string(c.Linha) + ":" + std::to_string(c.Coluna) + ":" +
                        (c.Texto.size() > 20 ? c.Texto.substr(0, 20) + "~" : c.Texto));
    return r;
}

std::string CertificadoFixture::Em(int pagina, int linha, int coluna) const {
    // When several texts were printed at one position the last one wins; "-" means none was.
    std::string r = "-";
    for (const auto& c : Log().Chamadas())
        if (c.Operacao != "Novapagina" && c.Pagina == pagina && c.Linha == linha && c.Coluna == coluna) r = c.Texto;
    return r;
}

void ComparaComArquivo(const std::string& nome, const std::string& obtido) {
    const std::string caminho = std::string(KORVA_SOURCE_DIR) + "/certificates/frame/tests/golden/" + nome;
    std::ifstream arquivo(caminho, std::ios::binary);
    if (!arquivo) {
        // Written beside for review; the test fails until it is checked in.
        std::ofstream(caminho + ".novo", std::ios::binary) << obtido;
        // FAIL leaves only this function, so the calling test goes on with its next statement.
        FAIL() << "golden file missing: " << caminho << " (what this run produced is in " << caminho << ".novo)";
    }
    std::stringstream esperado;
    esperado << arquivo.rdbuf();
    EXPECT_EQ(esperado.str(), obtido) << "differs from " << caminho;
}
