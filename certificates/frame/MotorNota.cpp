/*
 * Prints a job of invoices from a profile, on the certificate screen or the stand-alone one, which
 * TTelaNota makes look alike to the loop. Item rows come first, with an observation block among
 * them if the profile wants one; then come the separator, the observation and the last lower
 * block. The steps share the row cursor r_, and each tests for a full page before it prints a row.
 * The lower block reads the page totals and the current query row, so it must run before the
 * totals are cleared and while the query stands on the right row.
 */
#include "certificates/frame/MotorNota.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "certificates/frame/BlocoInferior.h"
#include "certificates/frame/MotorPagina.h"
#include "certificates/frame/U_CertificadoSanitario.h"
#include "common/routines/Rotinas.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "salesplug/RotinasVendas.h"

namespace certificados {

namespace {

using hostscreens::TF_CertificadoInspecao;
using hostscreens::TF_CertificadoInspecaoAvulsa;

// The firm that ships for the "LESTOVAR" loads, and the company whose name they carry.
constexpr const char* kRemetenteEspecial = "LESTOVAR";
constexpr const char* kEmbarcadorEspecial = "FRIGORIFICO OSTRAVEL LTDA";
constexpr int kEmpresaRemetente = 3;

// What the loop needs of either screen.
struct TTelaNota {
    ui::TForm& Form;
    print::TRDprint& Rd;
    db::TQuery& Itens;
    ui::TMemo& Memo;
    db::TQuery* Empresa = nullptr;
    TF_CertificadoInspecao* Tela = nullptr;  // nullptr on the stand-alone screen
    // ImprimeNotas sets exactly one of Tela and Avulsa; SemQuebras relies on that, as it uses
    // Avulsa without a test when Tela is null.
    TF_CertificadoInspecaoAvulsa* Avulsa = nullptr;

    std::string SemQuebras(const std::string& texto) const {
        return Tela ? RemoveQuebraLinha(*Tela, texto) : RemoveQuebraLinha(*Avulsa, texto);
    }
    // Looks the edit up by its component name and throws when it is absent or of another kind, so
    // a wrong name in a profile stops the job instead of printing a blank.
    std::string Edit(const char* nome) const {
        auto* e = dynamic_cast<ui::TCustomEdit*>(Form.FindComponent(nome));
        if (!e) throw rtl::Exception(std::string("a tela não tem o campo ") + nome);
        return e->Text();
    }
    // False on the stand-alone screen, which is what lets Texto use Tela without a test in its
    // "dividido" branches.
    bool Dividido() const { return Tela && Tela->CheckBox2->Checked(); }
};

// Length in characters, not bytes, so that an accented letter counts as one and row widths come
// out right.
size_t Tamanho(const std::string& texto) { return rtl::ToUtf32(texto).size(); }

class Notas {
public:
    Notas(const TPerfilNota& perfil, TTelaNota t) : p_(perfil), t_(t), q_(t.Itens) {}

    void Imprime() {
        // Comes before the query is opened, so that a query reading key 0 finds the new selection.
        if (p_.RefazSelecao && t_.Tela) RefazSelecao();
        if (p_.Consulta != TConsultaNotas::Host) AbreConsultaNotas(q_, p_.Consulta);
        q_.First();
        // Needs the query on its first row, since the job's names are taken from there.
        ValoresDoTrabalho();
        r_ = ultima_ = lembrada_ = p_.PrimeiraLinha;
        // Set to the first row's invoice so that the loop does not see a change on its first pass.
        if (p_.PorNota) nota_ = Campo("NOTAS");
        obs_ = Buffer();
        // Rows the block needs, rounded up: 126 characters give 1, 127 give (127 + 125) / 126 = 2.
        // It is worked out once, from the first row's text, and stays 0 without an observation,
        // which switches BlocoPorItem off.
        if (p_.PorItem.Ativo && !TextoObservacao().empty())
            n_ = static_cast<int>((Tamanho(obs_) + kLargura - 1) / kLargura);

        while (!q_.Eof()) {
            // Precedes the page test: after a change of invoice the cursor is back on the first
            // row, so a full page is not closed a second time by Quebra.
            if (p_.PorNota && Campo("NOTAS") != nota_) TrocaNota();
            Quebra(p_.LinhasPagina);
            for (const TColunaItem& c : p_.Itens)
                t_.Rd.ImpF(r_, c.Coluna, TextoItem(c, q_), p_.FonteItens);
            // Added after the page test, so the item counts towards the page it is printed on.
            quantidade_ += q_.FieldByName(p_.CampoQuantidade).AsFloat();
            peso_ += q_.FieldByName("PESO").AsFloat();
            ++linhasNota_;
            ultima_ = r_;
            ++r_;
            // Runs before the query moves on, because QTDE_ITEM_NOTA and the order's observation
            // must come from the item just printed.
            BlocoPorItem();
            q_.Next();
            // Taken after the block, so it is the row below whatever this item printed, while
            // ultima_ is the item's own row.
            lembrada_ = r_;
            if (t_.Tela) VerificaDiversos(*t_.Tela);
        }

        Fecho();
        Observacao();
        // The last page is closed here, also for a query without rows, where Campo gives blanks.
        Bloco();
    }

private:
    static constexpr size_t kLargura = 126;

    int Usadas() const { return r_ - p_.PrimeiraLinha; }

    std::string Campo(const char* nome) const {
        if (q_.IsEmpty()) return {};
        return q_.FieldByName(nome).AsString();
    }

    // Key 0 holds exactly the orders selected in the grid; the grid's query
    // goes back to the row it stood on.
    void RefazSelecao() {
        TF_CertificadoInspecao& tela = *t_.Tela;
        db::TQuery& pedidos = *tela.Q_Pedidos;
        // Emptied before the test for an open query, so with Q_Pedidos closed key 0 ends up empty
        // rather than keeping an earlier selection.
        LimpaClausulaIn(0);
        if (!pedidos.Active()) return;
        // Remembered before the loop, which moves the query to each selected row in turn.
        const db::TBookmark atual = pedidos.GetBookmark();
        ui::TBookmarkList& selecionadas = tela.DBGrid2->SelectedRows();
        for (int i = 0; i < selecionadas.Count(); ++i) {
            pedidos.GotoBookmark(selecionadas.Items(i));
            InsereClausulaIn(0, rtl::Variant(pedidos.FieldByName("SEQUENCIAL_PEDIDO").AsFloat()));
        }
        if (pedidos.BookmarkValid(atual)) pedidos.GotoBookmark(atual);
    }

    void ValoresDoTrabalho() {
        data_ = rtl::Date();
        if (!t_.Tela) return;  // the stand-alone screen prints what was typed
        consignatario_ = Consignatario();
        remetente_ = Campo("REMETENTE");
        embarcador_ = Campo("EMBARCADOR");
        // The special sender wins over typed names: the edits are looked at only in the other
        // branch, so text typed there has no effect on such a load.
        if (p_.Remetente != TRegraRemetente::Consulta && remetente_ == kRemetenteEspecial) {
            remetente_ = RazaoSocialEmpresaRemetente();
            embarcador_ = kEmbarcadorEspecial;
        } else if (p_.Remetente == TRegraRemetente::LestovarOuDigitado && t_.Tela) {
            if (Digitado(*t_.Tela->edit_remetente)) remetente_ = t_.Tela->edit_remetente->Text();
            if (Digitado(*t_.Tela->edit_embarcador)) embarcador_ = t_.Tela->edit_embarcador->Text();
        }
        if (p_.Data != TDataTrabalho::Hoje) {
            const rtl::TDateTime digitada = t_.Tela->edit_data_emissao->Date();
            // A date of 0 counts as not typed; today's date from above then stays unless the
            // profile asks for the server's.
            if (digitada > 0) data_ = digitada;
            else if (p_.Data == TDataTrabalho::DigitadaOuServidor) data_ = DataHoraServidor();
        }
    }

    std::string Consignatario() const {
        if (p_.ConsignatarioDigitado && Digitado(*t_.Tela->edit_consignatario))
            return t_.Tela->edit_consignatario->Text();
        return Campo("CONSIGNATARIO");
    }

    // Company 3's name; without that company nothing is printed (the sender
    // would be blank on an official form).
    static std::string RazaoSocialEmpresaRemetente() {
        // A query of its own, so the item query keeps its row.
        auto q = std::make_unique<db::TQuery>("Q_EmpresaRemetente");
        q->SetDatabaseName("Data_Base");
        q->SQL().SetText("SELECT RAZAO_SOCIAL FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
        q->ParamByName("CODIGO_EMPRESA").SetAsInteger(kEmpresaRemetente);
        q->Open();
        if (q->IsEmpty()) {
            ui::MessageDlg("Empresa " + std::to_string(kEmpresaRemetente) + " não cadastrada!", ui::TMsgDlgType::mtError,
                           ui::mbOK);
            rtl::Abort();
        }
        return q->FieldByName("RAZAO_SOCIAL").AsString();
    }

    // The observation text: the memo's, with the current order's when the profile says so.
    std::string TextoObservacao() const {
        if (!p_.Obs.ComPedido) return rtl::Trim(t_.Memo.Text());
        // Depends on the row the query stands on, so the same call can give another text later in
        // the loop.
        return rtl::Trim(t_.Memo.Text() + " " + Campo("OBSERVACAO_CERTIFICADO"));
    }

    std::string Buffer() const {
        const std::string texto = TextoObservacao();
        // The asterisks fill exactly one row, so "Obs:" opens the next one. This buffer is not
        // empty even without a text; with 10 characters it holds 126 + 4 + 10 = 140, which is two
        // rows.
        if (p_.Obs.Estrelas) return ReplicaCaracter(U'*', static_cast<int>(kLargura)) + "Obs:" + texto;
        if (texto.empty()) return texto;
        return p_.Obs.Prefixo + texto;
    }

    void ZeraTotais() {
        quantidade_ = 0;
        peso_ = 0;
    }

    // The finished invoice's lower block shows its own values: the block
    // reads the invoice's last row, not the next invoice's first.
    void TrocaNota() {
        q_.Prior();
        Bloco();
        // Undoes the step back, so the loop goes on with the new invoice's first item.
        q_.Next();
        r_ = p_.PrimeiraLinha;
        // Counts the items of the invoice, not of the page; Quebra leaves it alone so that an
        // invoice running over several pages is still counted in full.
        linhasNota_ = 0;
        t_.Rd.Novapagina();
        ZeraTotais();
        nota_ = Campo("NOTAS");
        // each invoice's document names its own consignee
        if (t_.Tela) consignatario_ = Consignatario();
    }

    void Quebra(int limite) {
        // An exact match is enough because the cursor grows by one and is tested before each row.
        // With PrimeiraLinha 11 and 12 rows, 11 to 22 are used and the break comes at 23. A cursor
        // already beyond the limit would not break.
        if (Usadas() != limite) return;
        Bloco();
        switch (p_.Continuacao.Linha) {
            case TLinhaContinua::Nenhuma: break;
            case TLinhaContinua::UltimoItem:
                // Goes on the last item's own row, so the profile's column must be clear of the
                // item columns.
                t_.Rd.ImpF(ultima_, p_.Continuacao.Coluna, p_.Continuacao.Texto, print::comp17);
                break;
            case TLinhaContinua::AbaixoUltimaLinha:
                t_.Rd.ImpF(lembrada_, p_.Continuacao.Coluna, p_.Continuacao.Texto, print::comp17);
                break;
        }
        r_ = p_.PrimeiraLinha;
        t_.Rd.Novapagina();
        ZeraTotais();
    }

    // A limit of 0 or less in the profile means the page's own row count.
    int Limite() const { return p_.Obs.Limite > 0 ? p_.Obs.Limite : p_.LinhasPagina; }

    // One row of the buffer: filled with "X" to the width, trimmed, its line breaks blanked.
    void LinhaBuffer() {
        std::u32string b = rtl::ToUtf32(obs_);
        // A buffer of 300 characters gives two full rows and one of 48 plus 78 "X". Once the
        // buffer is empty, each further call prints a whole row of "X".
        if (b.size() < kLargura) b.append(kLargura - b.size(), U'X');
        const std::string linha = rtl::FromUtf32(b.substr(0, kLargura));
        obs_ = rtl::FromUtf32(b.substr(kLargura));
        t_.Rd.ImpF(r_, p_.Obs.Coluna, t_.SemQuebras(rtl::Trim(linha)), p_.Obs.Fonte);
        ++r_;
    }

    // Prints the observation among the items, as the last n_ rows of a page or right after an
    // invoice's last item. With 12 rows and n_ 2 it starts once ten rows are used.
    void BlocoPorItem() {
        const TBlocoPorItem& b = p_.PorItem;
        if (!b.Ativo || n_ <= 0) return;
        const bool fimDaNota = b.FimDaNota && linhasNota_ == q_.FieldByName("QTDE_ITEM_NOTA").AsInteger();
        if (Usadas() != p_.LinhasPagina - n_ && !fimDaNota) return;
        // A block longer than the rows left goes on after a page break
        // instead of running into the lower block.
        while (Tamanho(obs_) > 1 || (b.Preenche && Usadas() < p_.LinhasPagina)) {
            Quebra(p_.LinhasPagina);
            LinhaBuffer();
        }
        // LinhaBuffer has eaten the text, so it is built again for the next page or invoice.
        obs_ = Buffer();
    }

    void Separador() {
        const TSeparador& s = p_.Separador;
        t_.Rd.ImpF(r_, s.Coluna, ReplicaCaracter(s.Caractere, s.Quantidade), s.Fonte);
        ++r_;
    }

    void Fecho() {
        const int paginas = p_.LinhasPagina;
        switch (p_.Fecho) {
            case TCondicaoFecho::Nenhuma: return;
            case TCondicaoFecho::MemoOuPaginaLivre:
                // Left out only when the memo has no lines and the page is full; the final Bloco
                // then closes that page.
                if (t_.Memo.Lines().empty() && Usadas() >= paginas) return;
                break;
            case TCondicaoFecho::Sempre: break;
            case TCondicaoFecho::SemObservacao:
                // Does not break the page: on a full page, or when nothing was printed on it, the
                // separator is dropped.
                if (TextoObservacao().empty() && Usadas() < paginas && r_ != p_.PrimeiraLinha) Separador();
                return;
        }
        Quebra(paginas);
        // After a break the cursor is on the first row, so a new page does not begin with a
        // separator.
        if (r_ != p_.PrimeiraLinha) Separador();
    }

    void Observacao() {
        switch (p_.Obs.Tratamento) {
            case TObservacaoNota::Nenhuma: return;
            case TObservacaoNota::Pecas: return Pecas();
            case TObservacaoNota::Preenche: return Preenche();
            case TObservacaoNota::Justificada:
            case TObservacaoNota::PorPosicao: return Copia();
        }
    }

    void Pecas() {
        const std::u32string texto = rtl::ToUtf32(t_.Memo.Text());
        const size_t tamanho = Tamanho(rtl::Trim(t_.Memo.Text()));
        for (const TPecaObservacao& peca : p_.Obs.Pecas) {
            // A piece prints when the trimmed text is longer than its threshold: with Limiar 100,
            // a text of 100 characters skips it and one of 101 prints it.
            if (static_cast<int>(tamanho) <= peca.Limiar) continue;
            // Inicio counts from 1. A start beyond the text gives a blank piece, which still takes
            // a row.
            const size_t inicio = static_cast<size_t>(peca.Inicio - 1);
            const std::u32string trecho =
                inicio < texto.size() ? texto.substr(inicio, static_cast<size_t>(p_.Obs.Largura)) : std::u32string();
            Quebra(p_.LinhasPagina);
            t_.Rd.ImpF(r_, p_.Obs.Coluna, t_.SemQuebras(rtl::Trim(rtl::FromUtf32(trecho))), p_.Obs.Fonte);
            ++r_;
        }
    }

    void Preenche() {
        const TObsNota& o = p_.Obs;
        const int limite = Limite();
        // Turning back on a full page also keeps the cursor from running past the limit, where
        // Quebra would not react.
        if (static_cast<int>(Tamanho(TextoObservacao())) < o.MinimoEntrada || Usadas() >= limite) return;
        // Prints at least one row, then goes on to the limit, so spare rows become "X". Unless
        // SoNaPagina is set, a text still longer than MinimoTexto carries on to another page, and
        // that page is filled too.
        do {
            Quebra(limite);
            LinhaBuffer();
        } while (Usadas() < limite || (!o.SoNaPagina && static_cast<int>(Tamanho(obs_)) > o.MinimoTexto));
    }

    // The memo's text with the " X" filler, cut to the lines the memo would
    // show, on a copy: the user's memo stays as it is.
    void Copia() {
        const TObsNota& o = p_.Obs;
        if (o.SoComTexto && t_.Memo.Text().empty()) return;
        ui::TMemo copia;
        // The copy wraps as the user's memo does, so its lines are the ones seen on the screen.
        copia.SetWordWrap(t_.Memo.WordWrap());
        copia.SetWrapColumns(t_.Memo.WrapColumns());
        copia.SetText(rtl::Trim(t_.Memo.Text()) + ReplicaTexto(" X", o.Repeticoes));
        std::vector<std::string> linhas = copia.Lines();
        // Cuts the surplus filler as well as a text that is too long, so at most MaxLinhas rows
        // are printed.
        if (static_cast<int>(linhas.size()) > o.MaxLinhas) linhas.resize(static_cast<size_t>(o.MaxLinhas));
        std::string texto;
        // The line breaks put back here count as two characters each in the positions used below.
        for (size_t i = 0; i < linhas.size(); ++i) texto += (i ? "\r\n" : "") + linhas[i];
        const std::u32string todo = rtl::ToUtf32(texto);
        size_t posicao = 1;
        for (size_t j = 0; j < linhas.size(); ++j) {
            Quebra(p_.LinhasPagina);
            // The label is repeated at the top of a new page, so a continued observation can be
            // recognised.
            if (j == 0 || r_ == p_.PrimeiraLinha) t_.Rd.ImpF(r_, o.ColunaRotulo, "OBS:", o.FonteRotulo);
            if (o.Tratamento == TObservacaoNota::Justificada) {
                t_.Rd.ImpF(r_, o.Coluna, " " + JustificaTexto(linhas[j], o.LarguraJustificada), o.Fonte);
            } else if (static_cast<int>(posicao) < o.LimiteLeitura) {
                // Slices by position, not by memo line: with Largura 100 the third row starts at
                // character 201. Rows at or past LimiteLeitura print no text but still use up
                // their row.
                const std::u32string trecho =
                    posicao - 1 < todo.size() ? todo.substr(posicao - 1, static_cast<size_t>(o.Largura)) : U"";
                t_.Rd.ImpF(r_, o.Coluna, t_.SemQuebras(rtl::Trim(rtl::FromUtf32(trecho))), o.Fonte);
            }
            posicao += static_cast<size_t>(o.Largura);
            ++r_;
        }
    }

    std::string Texto(const TLinhaNota& l) const {
        // The typed values count only for rows that carry oDividido; other rows keep the query's
        // values even with the box ticked.
        const bool dividido = (l.Opcoes & oDividido) && t_.Dividido();
        using C = TConteudoNota;
        switch (l.Conteudo) {
            case C::Literal: return l.Texto;
            case C::Campo: return Campo(l.Campo);
            case C::LacreSif: return Campo("NUMERO_LACRE") + " / S.I.F " + Campo("SIF");
            case C::OrigemOuSif: {
                if (dividido) return t_.Tela->edtEstabelecimentoOrigem->Text();
                const std::string origem = Campo("ESTABELECIMENTO_ORIGEM");
                return !origem.empty() ? origem : "S.I.F " + Campo("SIF");
            }
            case C::Edit: return t_.Edit(l.Campo);
            case C::Edits: return t_.Edit(l.Campo) + l.Texto + t_.Edit(l.Campo2);
            case C::PesoPagina: return FormataPeso(peso_, l.Largura);
            case C::QuantidadePagina: return FormataQuantidade(quantidade_, l.Largura);
            case C::Remetente: return dividido ? t_.Tela->edtRemetente->Text() : remetente_;
            case C::Embarcador: return dividido ? t_.Tela->edtEmbarcador->Text() : embarcador_;
            case C::Consignatario: return consignatario_;
            case C::PontoEmbarque: return dividido ? t_.Tela->edtPontoEmbarque->Text() : Campo("PONTO_EMBARQUE");
            case C::HoraLacre:
                // Reads the certificate screen directly, as Vias does, so a profile for the
                // stand-alone screen must not hold either of them.
                return rtl::FormatDateTime(rtl::FormatSettings().LongTimeFormat, t_.Tela->RaruzoDateTimeEdit3->Time());
            case C::Vias: {
                const double vias = t_.Tela->edVias->Value();
                // The empty text makes Bloco skip the row, since it tests the same option.
                if ((l.Opcoes & oSomentePositivo) && vias <= 0) return {};
                return rtl::FormatFloat("00", vias);
            }
            case C::Empresa: return t_.Empresa ? t_.Empresa->FieldByName(l.Campo).AsString() : std::string();
            case C::Dia: return rtl::FormatDateTime("dd", data_);
            case C::Mes: return NomeMes(DecodificaDataHora(data_).Mes);
            case C::Ano: return rtl::FormatDateTime(l.Largura == 2 ? "yy" : "yyyy", data_);
        }
        return {};
    }

    void Bloco() {
        for (const TLinhaNota& l : p_.Rodape) {
            const std::string texto = Texto(l);
            // Without one of these options an empty text is still sent to the printer.
            if ((l.Opcoes & (oNaoVazio | oSomentePositivo)) && texto.empty()) continue;
            t_.Rd.ImpF(l.Linha, l.Coluna, texto, l.Fonte);
        }
    }

    // Held by reference, so the profile must outlive the run.
    const TPerfilNota& p_;
    TTelaNota t_;
    db::TQuery& q_;
    int r_ = 0, ultima_ = 0, lembrada_ = 0;
    int linhasNota_ = 0;
    int n_ = 0;
    double quantidade_ = 0, peso_ = 0;
    std::string nota_, obs_;
    std::string consignatario_, remetente_, embarcador_;
    rtl::TDateTime data_ = 0;
};

}  // namespace

// Base for profiles with twelve item rows, 11 to 22. The lower block is left as TPerfilNota has
// it, so the caller adds its own.
TPerfilNota PaginaDozeLinhas(int larguraQuantidade) {
    TPerfilNota p;
    p.Componente = TComponente::RDprint2;
    p.Pagina = {136, 50, print::S17cpp};
    p.GuardaNaTela = false;
    p.PrimeiraLinha = 11;
    p.LinhasPagina = 12;
    p.Itens = {{TColunaConteudo::Campo, "DESCRICAO", 9},
               {TColunaConteudo::Peso, "PESO", 76, 15},
               {TColunaConteudo::Quantidade, "QUANTIDADE", 97, larguraQuantidade},
               {TColunaConteudo::Campo, "NATUREZA_VOLUME", 110}};
    return p;
}

// Replaces the first row found at that line and column. The whole entry is exchanged, so the new
// one may stand at another position; a position that is not there throws instead of adding a row.
void TrocaLinhaRodape(TPerfilNota& perfil, int linha, int coluna, const TLinhaNota& nova) {
    auto l = std::find_if(perfil.Rodape.begin(), perfil.Rodape.end(),
                          [&](const TLinhaNota& x) { return x.Linha == linha && x.Coluna == coluna; });
    if (l == perfil.Rodape.end())
        throw rtl::Exception("no lower-block row at " + std::to_string(linha) + ", " + std::to_string(coluna));
    *l = nova;
}

void ImprimeNotas(const TPerfilNota& perfil, TF_CertificadoInspecao& tela) {
    // The values follow the order of the fields in TTelaNota, so a field added there must be added
    // here and in the other overload.
    TTelaNota t{tela, Componente(perfil, tela), *tela.Q_Relatorio, *tela.Memo1, tela.Q_Empresa.get(), &tela, nullptr};
    Notas(perfil, t).Imprime();
}

void ImprimeNotas(const TPerfilNota& perfil, TF_CertificadoInspecaoAvulsa& tela) {
    // This screen has its own item query, and the job goes to RDprint1 whatever component the
    // profile names.
    TTelaNota t{tela, *tela.RDprint1, *tela.Q_Certificado_Avulsa, *tela.Memo1, tela.Q_Empresa.get(), nullptr, &tela};
    Notas(perfil, t).Imprime();
}

}  // namespace certificados
