// erphost certificate: the host's certificate screen for some orders of a
// load. The host selects the orders, opens its queries, sets up the page the
// export needs and opens the job, calls salesplug's export with the screen,
// then closes the job and prints the pages, the stamped batches and any text
// the job refused or cut.
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>

#include "certificates/frame/MotorPagina.h"
#include "certificates/plants/Perfis.h"
#include "host/Erphost.h"
#include "host/HostedRoutine.h"
#include "platform/host/TF_CertificadoSanitario.h"
#include "platform/print/Render.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace erphost {

namespace {

std::string KnownProfiles() {
    std::string list;
    for (const auto* p : certificados::Perfis()) list += (list.empty() ? "" : ", ") + p->Export;
    return list;
}

std::vector<int64_t> Orders(const std::string& text) {
    std::vector<int64_t> orders;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        int64_t n = 0;
        if (!rtl::TryStrToInt(rtl::Trim(item), n) || n <= 0)
            throw UsageError{"--orders takes order numbers separated by commas, got '" + text + "'"};
        orders.push_back(n);
    }
    if (orders.empty()) throw UsageError{"--orders needs at least one order"};
    return orders;
}

// NAME=VALUE on a component of the screen: edits take the text (a memo
// reads "\n" as a line break), check boxes 1 or 0, the radio group its index.
void SetComponent(ui::TForm& tela, const std::string& assignment) {
    const size_t eq = assignment.find('=');
    if (eq == std::string::npos || eq == 0) throw UsageError{"--set takes NAME=VALUE, got '" + assignment + "'"};
    const std::string name = assignment.substr(0, eq), value = assignment.substr(eq + 1);
    ui::TComponent* c = tela.FindComponent(name);
    if (auto* memo = dynamic_cast<ui::TCustomMemo*>(c)) {
        memo->SetText(rtl::StringReplace(value, "\\n", "\r\n", true, false));
    } else if (auto* check = dynamic_cast<ui::TCheckBox*>(c)) {
        if (value != "0" && value != "1") throw UsageError{name + " takes 1 or 0"};
        check->SetChecked(value == "1");
    } else if (auto* radio = dynamic_cast<ui::TcxRadioGroup*>(c)) {
        int64_t index = -1;
        if (!rtl::TryStrToInt(value, index) || index < 0 || index >= radio->Items().Count())
            throw UsageError{name + " takes an item index from 0 to " + std::to_string(radio->Items().Count() - 1)};
        radio->SetItemIndex(static_cast<int>(index));
    } else if (auto* edit = dynamic_cast<ui::TCustomEdit*>(c)) {
        edit->SetText(value);
    } else {
        throw UsageError{"the certificate screen has no edit, check box or radio group '" + name + "'"};
    }
}

void WriteText(const std::string& path, const std::string& text) { print::WriteFileAtomic(path, text); }

// The certificate's number (the last --set edCertificado=N): the orders'
// batches are stamped with it, so none, 0 or what is not a number is refused
// before anything is printed or stamped.
int64_t CertificateNumber(const std::vector<std::string>& sets) {
    static const std::string name = "edCertificado=";
    std::string value;
    for (const auto& s : sets)
        if (s.rfind(name, 0) == 0) value = s.substr(name.size());
    int64_t number = 0;
    if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos ||
        !rtl::TryStrToInt(value, number) || number <= 0)
        throw UsageError{"O número do certificado precisa ser maior que zero (--set edCertificado=N, até 9 "
                         "algarismos); nada foi impresso nem carimbado."};
    return number;
}

// A routine that stamps per order and product and finished has stamped the
// batches of every pair of the item query; none stamped means its failure
// undid them.
bool PairStampsUndone(db::Connection& connection, hostscreens::TF_CertificadoInspecao& tela,
                      certificados::TFormaCarimbo forma) {
    const std::string batches = certificados::SelecaoCarimbo(forma, "");
    auto expected = connection.Prepare("SELECT COUNT(*) FROM (" + batches + ")");
    auto done = connection.Prepare("SELECT COUNT(*) FROM KORVA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA IN (" + batches +
                                   ") AND TIPO_DOCUMENTO = :TIPO_DOCUMENTO AND NUMERO_DOCUMENTO = :NUMERO_DOCUMENTO");
    int64_t expectedCount = 0, doneCount = 0;
    db::TDataSet& q = *tela.Q_Relatorio;
    for (q.First(); !q.Eof(); q.Next()) {
        const rtl::Variant pedido(q.FieldByName("SEQUENCIAL_PEDIDO").AsFloat());
        const rtl::Variant produto(q.FieldByName("SEQUENCIAL_PRODUTO").AsFloat());
        expected->Reset();
        expected->Bind("SEQUENCIAL_PEDIDO", pedido);
        expected->Bind("SEQUENCIAL_PRODUTO", produto);
        if (expected->Step()) expectedCount += expected->Column(0).AsInt64();
        done->Reset();
        done->Bind("SEQUENCIAL_PEDIDO", pedido);
        done->Bind("SEQUENCIAL_PRODUTO", produto);
        done->Bind("TIPO_DOCUMENTO", rtl::Variant(certificados::TipoDocumento(tela)));
        done->Bind("NUMERO_DOCUMENTO", rtl::Variant(static_cast<int64_t>(tela.NumeroDocumento)));
        if (done->Step()) doneCount += done->Column(0).AsInt64();
    }
    return expectedCount > 0 && doneCount == 0;
}

// PRODUTO:PESO:VOLUME:NATUREZA, an item typed on the stand-alone screen.
hostscreens::TItemAvulso Item(const std::string& text) {
    const std::vector<std::string> parts = [&] {
        std::vector<std::string> v;
        std::stringstream in(text);
        for (std::string part; std::getline(in, part, ':');) v.push_back(part);
        return v;
    }();
    hostscreens::TItemAvulso item;
    int64_t produto = 0;
    auto number = [](const std::string& t, double& out) {
        char* end = nullptr;
        out = std::strtod(t.c_str(), &end);
        return !t.empty() && end && *end == '\0';
    };
    if (parts.size() != 4 || !rtl::TryStrToInt(rtl::Trim(parts[0]), produto) || produto <= 0 ||
        !number(rtl::Trim(parts[1]), item.Peso) || !number(rtl::Trim(parts[2]), item.Volume))
        throw UsageError{"--item takes PRODUTO:PESO:VOLUME:NATUREZA (weight and volume with a point), got '" + text + "'"};
    item.Produto = produto;
    item.Natureza = parts[3];
    return item;
}

}  // namespace

int RunCertificate(CommandContext& context) {
    Arguments args(context.args);
    const std::string orders = args.Value("--orders");
    const std::vector<std::string> sets = args.Values("--set");
    const std::vector<std::string> items = args.Values("--item");
    // the screen's guide model (the Hadrolin guide's long page when not 0)
    const std::string guideModel = args.Value("--guide-model");
    const std::string pdf = args.Value("--pdf"), text = args.Value("--text"), escp = args.Value("--escp");
    if (context.args.empty() || context.args.front().rfind("--", 0) == 0) throw UsageError{"EXPORT is needed"};
    const std::string exportName = context.args.front();
    {
        // what is left after the options must be the export alone
        Arguments left(context.args);
        left.Value("--orders");
        left.Values("--set");
        left.Values("--item");
        left.Value("--guide-model");
        left.Value("--pdf");
        left.Value("--text");
        left.Value("--escp");
        left.Flag(exportName);
        left.ExpectNoMore();
    }
    const certificados::TPerfilCertificado* perfil = certificados::PerfilDoExport(exportName);
    if (!perfil) throw UsageError{"unknown certificate '" + exportName + "' (known: " + KnownProfiles() + ")"};
    int64_t modeloGuia = 0;
    if (!guideModel.empty() && !rtl::TryStrToInt(guideModel, modeloGuia))
        throw UsageError{"--guide-model takes a whole number, got '" + guideModel + "'"};
    std::vector<int64_t> pedidos;
    std::vector<hostscreens::TItemAvulso> itens;
    if (perfil->TelaAvulsa) {
        if (!orders.empty()) throw UsageError{perfil->Export + " prints typed items (--item), not orders"};
        for (const auto& i : items) itens.push_back(Item(i));
    } else {
        if (!items.empty()) throw UsageError{"--item is for the stand-alone exports"};
        if (orders.empty()) throw UsageError{"--orders is needed"};
        pedidos = Orders(orders);
        CertificateNumber(sets);
    }

    // What the job produced, kept so that the files are written once the
    // screen and the plug-in are gone.
    std::vector<std::string> pages;
    std::string escpStream, stamped;
    print::TDocument document;
    std::vector<print::TRDprintChamada> calls;
    int numeroDocumento = 0;
    bool stampsUndone = false;
    {
        HostedPlugin plugin(context.options, "salesplug");
        RefuseOtherCompanies(plugin.Connection(), plugin.Session(), "o pedido",
                             "SELECT CODIGO_EMPRESA FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :1", pedidos);
        auto routine = reinterpret_cast<void (*)(void*)>(plugin.Find(perfil->Export));
        if (!routine) throw rtl::Exception("O salesplug não tem a rotina " + perfil->Export + ". Nada foi impresso.");
        // The job as the host runs it: opened before the call, closed after it.
        auto job = [&](print::TRDprint& rd, void* variavel) {
            rd.OnPreview = [](print::TRDprint&) {};  // the pages are printed below
            rd.Abrir();
            routine(variavel);
            rd.Fechar();
            calls = rd.Chamadas();
            pages = rd.TextoPaginas();
            if (!escp.empty()) escpStream = rd.EscP();
            if (!pdf.empty()) document = rd.Documento();
        };
        if (perfil->TelaAvulsa) {
            auto avulsa = ui::MakeOwned<hostscreens::TF_CertificadoInspecaoAvulsa>("F_CertificadoInspecaoAvulsa");
            for (const auto& s : sets) SetComponent(*avulsa, s);
            hostscreens::PreparaCertificadoAvulso(*avulsa, itens, static_cast<int>(plugin.Session().company));
            print::TRDprint& rd = *avulsa->RDprint1;
            rd.TamanhoQteColunas = perfil->Pagina.Colunas;
            rd.TamanhoQteLinhas = perfil->Pagina.Linhas;
            rd.FonteTamanhoPadrao = perfil->Pagina.Fonte;
            hostscreens::TF_CertificadoInspecaoAvulsa* variavel = avulsa.get();
            job(rd, &variavel);
        }
        // The screen goes before the plug-in is let go.
        auto tela = ui::MakeOwned<hostscreens::TF_CertificadoInspecao>("F_CertificadoInspecao");
        if (!perfil->TelaAvulsa) {
            for (const auto& s : sets) SetComponent(*tela, s);
            tela->ModeloGuia = static_cast<int>(modeloGuia);
            hostscreens::PreparaCertificado(*tela, pedidos, perfil->Desenho);
            certificados::PreparaPagina(*perfil, *tela);
            hostscreens::TF_CertificadoInspecao* variavel = tela.get();
            job(certificados::Componente(*perfil, *tela), &variavel);
        }
        numeroDocumento = tela->NumeroDocumento;

        // The routine's failures go to its error form; a routine that stamps
        // the whole selection and finished has stamped every batch of it.
        if (perfil->Carimbo.Forma == certificados::TFormaCarimbo::Selecao && !tela->Q_Relatorio->IsEmpty()) {
            const std::string batches = certificados::SelecaoCarimbo(perfil->Carimbo.Forma, "");
            auto expected = plugin.Connection().Prepare("SELECT COUNT(*) FROM (" + batches + ")");
            auto done = plugin.Connection().Prepare(
                "SELECT COUNT(*) FROM KORVA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA IN (" + batches +
                ") AND TIPO_DOCUMENTO = :1 AND NUMERO_DOCUMENTO = :2");
            done->Bind(0, rtl::Variant(certificados::TipoDocumento(*tela)));
            done->Bind(1, rtl::Variant(static_cast<int64_t>(numeroDocumento)));
            stampsUndone = expected->Step() && done->Step() && expected->Column(0).AsInt64() != done->Column(0).AsInt64();
        } else if (perfil->Carimbo.Forma == certificados::TFormaCarimbo::PorLinha) {
            stampsUndone = PairStampsUndone(plugin.Connection(), *tela, perfil->Carimbo.Forma);
        }

        auto lotes = plugin.Connection().Prepare(
            "SELECT LE.ID_LOTE_ENTRADA, LE.CODIGO_SIF, LE.TIPO_DOCUMENTO, LE.NUMERO_DOCUMENTO FROM KORVA_VEN.ITEM_PEDIDO IP "
            "JOIN KORVA_VEN.ITEM_PEDIDO_LOTE IPL ON IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO "
            "JOIN KORVA_PCP.LOTE_ENTRADA LE ON LE.ID_ITEM_PEDIDO_LOTE = IPL.ID_ITEM_PEDIDO_LOTE "
            "WHERE IP.SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 0) "
            "AND LE.NUMERO_DOCUMENTO = :1 ORDER BY LE.ID_LOTE_ENTRADA");
        lotes->Bind(0, rtl::Variant(static_cast<int64_t>(numeroDocumento)));
        while (lotes->Step())
            stamped += "  Lote " + lotes->Column(0).AsString() + " (S.I.F. " + lotes->Column(1).AsString() + "): " +
                       lotes->Column(2).AsString() + " " + lotes->Column(3).AsString() + "\n";
    }

    int status = 0;
    if (calls.empty()) {
        context.err << "Nada foi impresso.\n";
        status = 1;
    } else if (stampsUndone) {
        context.err << "A rotina não terminou: os carimbos dos lotes foram desfeitos e as páginas estão incompletas "
                       "(nenhum arquivo gravado).\n";
        status = 1;
    } else {
        std::string all;
        for (size_t i = 0; i < pages.size(); ++i) all += PageMark(static_cast<int>(i) + 1) + pages[i];
        context.out << all;
        if (!text.empty()) WriteText(text, all);
        if (!escp.empty()) WriteText(escp, escpStream);
        if (!pdf.empty()) print::SavePdf(document, pdf);
    }
    // typed items have no batches to stamp
    if (!perfil->TelaAvulsa)
        context.out << "---- lotes carimbados (documento " << numeroDocumento << ")\n"
                    << (stamped.empty() ? "  nenhum\n" : stamped);

    // A text the job left out or cut is a wrong certificate, not a detail.
    int refused = 0;
    for (const auto& c : calls) {
        if (c.Resultado.empty()) continue;
        if (refused++ == 0) context.err << "Textos que a impressão recusou ou cortou:\n";
        context.err << "  página " << c.Pagina << " linha " << c.Linha << " coluna " << c.Coluna << " (" << c.Componente
                    << ", " << c.Resultado << "): " << c.Texto << "\n";
    }
    if (refused > 0) return 2;
    return status;
}

}  // namespace erphost
