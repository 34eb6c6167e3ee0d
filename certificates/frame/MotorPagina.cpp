/*
 * Prints one certificate or guide job from a profile's data, on the component that the profile
 * names. Imprime walks Q_Relatorio once, printing item rows, then the closing row, the
 * observation, the temperature and the last lower block. Item rows, the closing row and the
 * observation rows share one row counter and go through Quebra first, so a page can end in any of
 * these parts. Batch stamps run under one savepoint, released only after the last block has
 * printed.
 */
#include "certificates/frame/MotorPagina.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "certificates/frame/U_CertificadoSanitario.h"
#include "common/routines/Rotinas.h"
#include "platform/db/Database.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "salesplug/RotinasVendas.h"

namespace certificados {

namespace {

using hostscreens::TF_CertificadoInspecao;

// One job of a profile: the working values of the call.
class Pagina {
public:
    Pagina(const TPerfilCertificado& perfil, TF_CertificadoInspecao& tela)
        : p_(perfil), tela_(tela), rd_(Componente(perfil, tela)), q_(*tela.Q_Relatorio) {}

    void Imprime() {
        if (p_.AjustaPagina) PreparaPagina(p_, tela_);
        if (p_.FonteRDprint2) tela_.RDprint2->FonteTamanhoPadrao = *p_.FonteRDprint2;
        // The check runs before any stamp or printed row, so an exception raised in it leaves
        // nothing to undo.
        if (p_.Comestivel != TEscopoComestivel::Nenhum) {
            if (p_.Comestivel == TEscopoComestivel::PedidoAtual) q_.First();
            VerificaComestivel(tela_, p_.Comestivel);
        }
        metodoC_ = MetodoC();
        s_ = metodoC_ ? p_.Deslocamento.MetodoC : p_.Deslocamento.Padrao;
        // linha_ is the next row to print, ultima_ the last item row printed. With an empty query
        // both stay here, the item loop and the closing row are skipped, and the last lower block
        // still prints.
        linha_ = ultima_ = p_.PrimeiraLinha;
        q_.First();
        if (!q_.IsEmpty()) {
            consignatario_ = q_.FieldByName("CONSIGNATARIO").AsString();
            destino_ = q_.FieldByName("DESTINO").AsString();
            if (p_.ConsignatarioDigitado && Digitado(*tela_.edit_consignatario))
                consignatario_ = rtl::Trim(tela_.edit_consignatario->Text());
        }
        // Both observation texts are taken before the item loop, while the query stands on its
        // first row; LinhasObservacao reads a field of that row.
        obs_ = LinhasObservacao();
        if (p_.Observacao.Texto == TTextoObservacao::MemoEPedido) texto_ = MemoEPedido();
        if (p_.Carimbo.Forma == TFormaCarimbo::Selecao && !q_.IsEmpty()) Carimba();

        while (!q_.Eof()) {
            // Tested before the item prints, so a page that is exactly full does not break unless
            // something follows. With first row 11 and 12 rows a page, items fill rows 11 to 22
            // and the break comes when a 13th item finds linha_ at 23.
            Quebra();
            if (p_.Carimbo.Forma == TFormaCarimbo::PorLinha) Carimba();
            for (const TColunaItem& c : p_.Itens)
                Escreve(linha_, c.Coluna + s_, TextoItem(c, q_), c.Fonte.value_or(p_.FonteItens));
            quantidade_ += q_.FieldByName(p_.CampoQuantidade).AsFloat();
            peso_ += q_.FieldByName("PESO").AsFloat();
            // The query moves on before the totals are kept, so a lower block printed by the next
            // Quebra finds it on the first row of the coming page, not on the last one printed.
            q_.Next();
            ultima_ = linha_;
            ++linha_;
            ++itens_;
            Guarda();
            VerificaDiversos(tela_);
        }

        // itens_ counts the whole job and is not reset by a page break; with MaisDe 12 the text
        // appears from the 13th item on.
        if (p_.Finalizacao.MaisDe > 0 && itens_ > p_.Finalizacao.MaisDe)
            rd_.ImpF(ultima_, p_.Finalizacao.Coluna + s_, p_.Finalizacao.Texto, print::comp17);

        // With SeparadorMenosDe the item count of the job decides, otherwise the room on the
        // current page. From first row 11 with 12 rows, five items leave linha_ at 16 and 5 < 12
        // holds; twelve items leave it at 23, and only an observation brings the closing row.
        const bool poucos = p_.SeparadorMenosDe > 0 ? itens_ < p_.SeparadorMenosDe
                                                   : linha_ - p_.PrimeiraLinha < p_.LinhasPagina;
        const bool observacao =
            p_.Observacao.Texto == TTextoObservacao::MemoEPedido ? !texto_.empty() : !obs_.empty();
        if (p_.Separador.Quantidade > 0 && (observacao || poucos)) {
            Quebra();
            // When Quebra has just opened a new page, or nothing was printed, there are no items
            // above to close, so the row is left out.
            if (linha_ != p_.PrimeiraLinha) {
                Escreve(linha_, p_.Separador.Coluna + s_, ReplicaCaracter(p_.Separador.Caractere, p_.Separador.Quantidade),
                        p_.Separador.Fonte);
                ++linha_;
            }
        }

        // Observacoes must come before Temperatura, which depends on the ultimaPeca_ it sets.
        Observacoes();
        Temperatura();
        Bloco(false);
        // Released last: an exception anywhere above leaves the savepoint unreleased, and the
        // stamps go with it.
        if (unidade_) unidade_->Release();
        if (p_.LimpaDiversos) {
            tela_.DiversosVerificado = false;
            tela_.ImprimeDiversos = false;
        }
    }

private:
    // The savepoint is opened by the first stamp and reused by later ones, so with PorLinha a
    // failure at a late row also undoes the stamps of earlier rows. A job that stamps nothing does
    // not look for the database.
    void Carimba() {
        // The stamps of this job stand or fall with it.
        if (!unidade_) {
            db::TDatabase* base = db::TDatabase::Find("Data_Base");
            if (!base) throw rtl::Exception("Data_Base não encontrado");
            unidade_.emplace(*base);
        }
        CarimbaLotes(tela_, p_.Carimbo.Forma, p_.Carimbo.Comentario);
    }

    // The running totals as the screen keeps them for its lower blocks.
    void Guarda() {
        if (!p_.GuardaNaTela) return;
        tela_.PrimeiroConsignatario = consignatario_;
        tela_.PrimeiroDestino = destino_;
        tela_.QuantidadeCalculada = quantidade_;
        tela_.PesoCalculado = peso_;
    }

    // The memo's lines, or those of a copy that adds the first row's order observation.
    std::vector<std::string> LinhasObservacao() {
        const ui::TMemo& memo = *tela_.Memo1;
        if (!p_.ObservacaoComPedido || q_.IsEmpty()) return memo.Lines();
        const std::string pedido = rtl::Trim(q_.FieldByName("OBSERVACAO_CERTIFICADO").AsString());
        if (pedido.empty()) return memo.Lines();
        ui::TMemo copia;
        // The copy gets the memo's wrap settings so that the longer text breaks at the same width.
        // The outer Trim drops the joining blank when the memo is empty.
        copia.SetWordWrap(memo.WordWrap());
        copia.SetWrapColumns(memo.WrapColumns());
        copia.SetText(rtl::Trim(rtl::Trim(memo.Text()) + " " + pedido));
        return copia.Lines();
    }

    void Escreve(int linha, int coluna, const std::string& texto, print::TFonte fonte) {
        // The namespace must be named: this member hides the free function of the same name.
        certificados::Escreve(rd_, linha, coluna, texto, fonte);
    }

    // The memo's text, a blank and the current order's certificate observation, trimmed.
    std::string MemoEPedido() {
        db::TQuery& pedidos = *tela_.Q_Pedidos;
        const std::string pedido =
            pedidos.Active() && !pedidos.IsEmpty() ? pedidos.FieldByName("OBSERVACAO_CERTIFICADO").AsString() : "";
        return rtl::Trim(tela_.Memo1->Text() + " " + pedido);
    }

    // IMPRIME_DADOS_CERTIFICADO 1 and SOMA_FRETE_NOTA 0 for the company the host asked about.
    bool ImprimeDadosSemFrete() {
        db::TQuery& q = *tela_.Q_Verifica_Imprime_Dados;
        // Opened at first need and left open, so later page breaks in the job use the same result.
        // No row counts as a no.
        if (!q.Active()) q.Open();
        return !q.IsEmpty() && q.FieldByName("IMPRIME_DADOS_CERTIFICADO").AsInteger() == 1 &&
               q.FieldByName("SOMA_FRETE_NOTA").AsInteger() == 0;
    }

    // quebraObservacao: the block of a page break among the observation rows.
    void Bloco(bool quebraObservacao) {
        // The first case that applies prints the block, and the others are skipped. Only the
        // vocabulary rows at the end receive the layout shift s_; the screen's methods take no
        // shift from here.
        if (quebraObservacao && p_.BlocoQuebraObservacao.Metodo) {
            p_.BlocoQuebraObservacao.Metodo(tela_);
            return;
        }
        if (p_.BlocoSemFrete && ImprimeDadosSemFrete()) {
            p_.BlocoSemFrete(tela_);
            return;
        }
        if (p_.Bloco.Metodo) {
            // Quebra calls this before it clears the totals, so at a break these are the figures
            // of the page being closed.
            if (p_.BlocoComTotaisDaPagina) {
                tela_.TotalQuantidade = quantidade_;
                tela_.TotalPeso = peso_;
            }
            p_.Bloco.Metodo(tela_);
            return;
        }
        TSituacaoBloco situacao;
        situacao.MetodoC = metodoC_;
        ImprimeBloco(tela_, rd_, p_.Bloco.Linhas, situacao, s_);
    }

    // The test is for equality, so it relies on the callers advancing linha_ by one and calling
    // here before each row. A step of two rows without a test between them could pass the limit,
    // and the page would not break.
    void Quebra() {
        if (linha_ - p_.PrimeiraLinha != p_.LinhasPagina) return;
        // linhaObs_ is 0 during items and the closing row, which therefore get the profile's usual
        // block. It already counts the row about to print: with Desde 2, a break before the first
        // observation row uses the usual block, and one before the second uses the other.
        Bloco(linhaObs_ > 0 && linhaObs_ >= p_.BlocoQuebraObservacao.Desde);
        linha_ = p_.PrimeiraLinha;
        const TContinuacao& c = p_.Continuacao;
        switch (c.Linha) {
            case TLinhaContinua::Nenhuma: break;
            case TLinhaContinua::UltimoItem: Escreve(ultima_, c.Coluna + s_, c.Texto, c.Fonte); break;
            case TLinhaContinua::AbaixoUltimaLinha: Escreve(ultima_ + 1, c.Coluna + s_, c.Texto, c.Fonte); break;
        }
        // The lower block and the continuation text belong to the old page, so both are printed
        // before this call.
        rd_.Novapagina();
        // A new page starts its own totals, and the screen shows them: no
        // lower block repeats an earlier page's figures.
        quantidade_ = 0;
        peso_ = 0;
        Guarda();
    }

    void Observacoes() {
        switch (p_.Observacao.Tratamento) {
            case TTratamentoObservacao::Nenhum: return;
            case TTratamentoObservacao::LinhaALinha: return LinhaALinha();
            case TTratamentoObservacao::JuntaECorta: return JuntaECorta();
            case TTratamentoObservacao::CortaSemQuebras: return CortaSemQuebras();
            case TTratamentoObservacao::Restante: return Restante();
        }
    }

    // One observation row after the page-full test.
    void LinhaObservacao(const std::string& texto, print::TFonte fonte) {
        ++linhaObs_;
        Quebra();
        Escreve(linha_, p_.Observacao.Coluna + s_, texto, fonte);
        ++linha_;
    }

    void LinhaALinha() {
        const TObservacao& o = p_.Observacao;
        const auto& m = p_.LinhaMemo;
        // No page yet, so the first row gets the label. The page is compared after Quebra, which
        // makes the label return on a new page.
        int pagina = -1;
        for (const std::string& l : obs_) {
            ++linhaObs_;
            Quebra();
            if (pagina != rd_.PaginaAtual()) {
                // the label on the first observation row of every page
                pagina = rd_.PaginaAtual();
                rd_.ImpF(linha_, o.Coluna + s_, o.Rotulo, m.FonteRotulo);
            }
            // The text shares the label's column unless the profile gives another; the six blanks
            // of the default prefix are as wide as the default label "OBS : ".
            rd_.ImpF(linha_, (m.Coluna ? m.Coluna : o.Coluna) + s_,
                     m.Prefixo + (m.Justifica > 0 ? JustificaTexto(l, m.Justifica) : l), m.Fonte);
            ++linha_;
        }
    }

    void JuntaECorta() {
        const TObservacao& o = p_.Observacao;
        std::string juntas = JuntaLinhas(rtl::Trim(tela_.Memo1->Text()));
        // A width of 0 would never move the loop below forward.
        if (juntas.empty() || o.Largura <= 0) return;
        // Cut as UTF-32 so that the width counts characters and an accented letter is not split
        // between two pieces. With a width of 132, a text of 200 including "OBS: " gives pieces of
        // 132 and 68, the second padded by 64 when a fill character is set.
        const std::u32string texto = rtl::ToUtf32("OBS: " + juntas);
        const size_t largura = static_cast<size_t>(o.Largura);
        for (size_t inicio = 0; inicio < texto.size(); inicio += largura) {
            std::u32string peca = texto.substr(inicio, largura);
            if (o.Preenchimento && peca.size() < largura) peca.append(largura - peca.size(), o.Preenchimento);
            LinhaObservacao(rtl::FromUtf32(peca), o.Fonte);
        }
    }

    // The text the pieces are cut from (a copy: the screen's memo stays as the user left it).
    std::string TextoPecas() const {
        return p_.Observacao.Texto == TTextoObservacao::MemoEPedido ? texto_ : tela_.Memo1->Text();
    }

    // A piece as printed: trimmed, its line breaks blanked.
    void Peca(const std::u32string& trecho) {
        LinhaObservacao(RemoveQuebraLinha(tela_, rtl::Trim(rtl::FromUtf32(trecho))), p_.Observacao.Fonte);
    }

    void CortaSemQuebras() {
        const TObservacao& o = p_.Observacao;
        const std::u32string texto = rtl::ToUtf32(TextoPecas());
        const size_t tamanho = rtl::ToUtf32(rtl::Trim(rtl::FromUtf32(texto))).size();
        for (size_t k = 0; k < o.Pecas.size(); ++k) {
            const TPecaObservacao& peca = o.Pecas[k];
            // The threshold is compared with the trimmed length, while Inicio counts in the
            // untrimmed text. With pieces (1, 0) and (101, 100) and width 100, a text of 150
            // without outer blanks prints characters 1 to 100 and 101 to 150; one of 80 prints the
            // first piece only.
            if (static_cast<int>(tamanho) <= peca.Limiar) continue;
            const size_t inicio = static_cast<size_t>(peca.Inicio - 1);
            // substr throws when the start lies beyond the end, so such a piece becomes empty; it
            // still takes a row.
            Peca(inicio < texto.size() ? texto.substr(inicio, static_cast<size_t>(o.Largura)) : std::u32string());
            // Stays false when the last piece of the list is skipped, even if earlier ones were
            // printed.
            ultimaPeca_ = k + 1 == o.Pecas.size();
        }
    }

    // Every pass takes Largura characters, so none is printed twice; a
    // single character left is printed too.
    void Restante() {
        const size_t largura = static_cast<size_t>(p_.Observacao.Largura);
        if (largura == 0) return;
        std::u32string resto = rtl::ToUtf32(TextoPecas());
        // Stops at a blank remainder, so trailing blanks or line breaks add no empty rows.
        while (!rtl::Trim(rtl::FromUtf32(resto)).empty()) {
            Peca(resto.substr(0, largura));
            resto.erase(0, std::min(largura, resto.size()));
        }
    }

    void Temperatura() {
        const TObservacao& o = p_.Observacao;
        const std::string graus = tela_.edGrau1->Text() + " " + tela_.edGrau2->Text();
        if (o.Temperatura.AposUltimaPeca && ultimaPeca_) {
            Escreve(linha_, o.Coluna + s_, graus, o.Fonte);
            ++linha_;
        }
        // When both forms are set, this one lands on the row below the first.
        if (o.Temperatura.Rotulada) Escreve(linha_, o.Coluna + s_, "Temp.: " + graus, o.Fonte);
    }

    const TPerfilCertificado& p_;
    TF_CertificadoInspecao& tela_;
    print::TRDprint& rd_;
    db::TQuery& q_;
    bool metodoC_ = false;
    int s_ = 0;
    int linha_ = 0, ultima_ = 0, itens_ = 0;
    // Totals of the current page, cleared by Quebra.
    double quantidade_ = 0, peso_ = 0;
    std::string consignatario_, destino_;
    std::vector<std::string> obs_;
    std::string texto_;     // MemoEPedido's text
    int linhaObs_ = 0;      // the observation row being printed (0: none yet)
    bool ultimaPeca_ = false;
    // Empty until the first stamp. Its life ends with the Pagina object, that is, with the call.
    std::optional<db::TSavepoint> unidade_;
};

}  // namespace

void Escreve(print::TRDprint& rd, int linha, int coluna, const std::string& texto, print::TFonte fonte) {
    if (fonte == kFontePadrao) rd.Imp(linha, coluna, texto);
    else rd.ImpF(linha, coluna, texto, fonte);
}

std::string TextoItem(const TColunaItem& c, db::TDataSet& q) {
    const db::TField& f = q.FieldByName(c.Campo);
    switch (c.Conteudo) {
        case TColunaConteudo::Campo:
            // Width 0 means the whole text, not an empty one.
            return c.Largura > 0 ? rtl::LeftStr(f.AsString(), c.Largura) : f.AsString();
        case TColunaConteudo::Peso: return FormataPeso(f.AsFloat(), c.Largura);
        case TColunaConteudo::Quantidade: return FormataQuantidade(f.AsFloat(), c.Largura);
    }
    return {};
}

print::TRDprint& Componente(const TPerfilCertificado& perfil, TF_CertificadoInspecao& tela) {
    return perfil.Componente == TComponente::RDprint2 ? *tela.RDprint2 : *tela.RDprint1;
}

void PreparaPagina(const TPerfilCertificado& perfil, TF_CertificadoInspecao& tela) {
    print::TRDprint& rd = Componente(perfil, tela);
    rd.TamanhoQteColunas = perfil.Pagina.Colunas;
    rd.TamanhoQteLinhas = perfil.Pagina.Linhas;
    rd.FonteTamanhoPadrao = perfil.Pagina.Fonte;
    rd.TamanhoQteLPP = perfil.Pagina.Lpp;
    if (perfil.ColunasOutroComponente > 0) {
        // Whichever of the two components the profile does not print on; only its column count is
        // changed.
        print::TRDprint& outro = &rd == tela.RDprint1.get() ? *tela.RDprint2 : *tela.RDprint1;
        outro.TamanhoQteColunas = perfil.ColunasOutroComponente;
    }
}

void ImprimePaginas(const TPerfilCertificado& perfil, TF_CertificadoInspecao& tela) { Pagina(perfil, tela).Imprime(); }

}  // namespace certificados
