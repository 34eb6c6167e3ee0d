#include "certificates/frame/MotorPagina.h"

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
        if (p_.Comestivel != TEscopoComestivel::Nenhum) {
            if (p_.Comestivel == TEscopoComestivel::PedidoAtual) q_.First();
            VerificaComestivel(tela_, p_.Comestivel);
        }
        metodoC_ = MetodoC();
        s_ = metodoC_ ? p_.Deslocamento.MetodoC : p_.Deslocamento.Padrao;
        linha_ = ultima_ = p_.PrimeiraLinha;
        q_.First();
        if (!q_.IsEmpty()) {
            consignatario_ = q_.FieldByName("CONSIGNATARIO").AsString();
            destino_ = q_.FieldByName("DESTINO").AsString();
            if (p_.ConsignatarioDigitado && Digitado(*tela_.edit_consignatario))
                consignatario_ = rtl::Trim(tela_.edit_consignatario->Text());
        }
        obs_ = LinhasObservacao();
        if (p_.Carimbo.Forma == TFormaCarimbo::Selecao && !q_.IsEmpty()) Carimba();

        while (!q_.Eof()) {
            Quebra();
            if (p_.Carimbo.Forma == TFormaCarimbo::PorLinha) Carimba();
            for (const TColunaItem& c : p_.Itens)
                rd_.ImpF(linha_, c.Coluna + s_, TextoItem(c, q_), p_.FonteItens);
            quantidade_ += q_.FieldByName(p_.CampoQuantidade).AsFloat();
            peso_ += q_.FieldByName("PESO").AsFloat();
            q_.Next();
            ultima_ = linha_;
            ++linha_;
            ++itens_;
            Guarda();
            VerificaDiversos(tela_);
        }

        if (p_.Finalizacao.MaisDe > 0 && itens_ > p_.Finalizacao.MaisDe)
            rd_.ImpF(ultima_, p_.Finalizacao.Coluna + s_, p_.Finalizacao.Texto, print::comp17);

        const bool poucos = p_.SeparadorMenosDe > 0 ? itens_ < p_.SeparadorMenosDe
                                                   : linha_ - p_.PrimeiraLinha < p_.LinhasPagina;
        if (p_.Separador.Quantidade > 0 && (!obs_.empty() || poucos)) {
            Quebra();
            if (linha_ != p_.PrimeiraLinha) {
                rd_.ImpF(linha_, p_.Separador.Coluna + s_, ReplicaCaracter(p_.Separador.Caractere, p_.Separador.Quantidade),
                         p_.Separador.Fonte);
                ++linha_;
            }
        }

        Observacoes();
        Bloco();
        if (unidade_) unidade_->Release();
        if (p_.LimpaDiversos) {
            tela_.DiversosVerificado = false;
            tela_.ImprimeDiversos = false;
        }
    }

private:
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
        copia.SetWordWrap(memo.WordWrap());
        copia.SetWrapColumns(memo.WrapColumns());
        copia.SetText(rtl::Trim(rtl::Trim(memo.Text()) + " " + pedido));
        return copia.Lines();
    }

    // IMPRIME_DADOS_CERTIFICADO 1 and SOMA_FRETE_NOTA 0 for the company the host asked about.
    bool ImprimeDadosSemFrete() {
        db::TQuery& q = *tela_.Q_Verifica_Imprime_Dados;
        if (!q.Active()) q.Open();
        return !q.IsEmpty() && q.FieldByName("IMPRIME_DADOS_CERTIFICADO").AsInteger() == 1 &&
               q.FieldByName("SOMA_FRETE_NOTA").AsInteger() == 0;
    }

    void Bloco() {
        if (p_.BlocoSemFrete && ImprimeDadosSemFrete()) {
            p_.BlocoSemFrete(tela_);
            return;
        }
        if (p_.Bloco.Metodo) {
            p_.Bloco.Metodo(tela_);
            return;
        }
        TSituacaoBloco situacao;
        situacao.MetodoC = metodoC_;
        ImprimeBloco(tela_, rd_, p_.Bloco.Linhas, situacao, s_);
    }

    void Quebra() {
        if (linha_ - p_.PrimeiraLinha != p_.LinhasPagina) return;
        Bloco();
        linha_ = p_.PrimeiraLinha;
        switch (p_.Continuacao.Linha) {
            case TLinhaContinua::Nenhuma: break;
            case TLinhaContinua::UltimoItem:
                rd_.ImpF(ultima_, p_.Continuacao.Coluna + s_, p_.Continuacao.Texto, print::comp17);
                break;
            case TLinhaContinua::AbaixoUltimaLinha:
                rd_.ImpF(ultima_ + 1, p_.Continuacao.Coluna + s_, p_.Continuacao.Texto, print::comp17);
                break;
        }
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
        }
    }

    // One observation row after the page-full test.
    void LinhaObservacao(const std::string& texto, print::TFonte fonte) {
        Quebra();
        rd_.ImpF(linha_, p_.Observacao.Coluna + s_, texto, fonte);
        ++linha_;
    }

    void LinhaALinha() {
        const TObservacao& o = p_.Observacao;
        const auto& m = p_.LinhaMemo;
        int pagina = -1;
        for (const std::string& l : obs_) {
            Quebra();
            if (pagina != rd_.PaginaAtual()) {
                // the label on the first observation row of every page
                pagina = rd_.PaginaAtual();
                rd_.ImpF(linha_, o.Coluna + s_, o.Rotulo, m.FonteRotulo);
            }
            rd_.ImpF(linha_, (m.Coluna ? m.Coluna : o.Coluna) + s_,
                     m.Prefixo + (m.Justifica > 0 ? JustificaTexto(l, m.Justifica) : l), m.Fonte);
            ++linha_;
        }
    }

    void JuntaECorta() {
        const TObservacao& o = p_.Observacao;
        std::string juntas = JuntaLinhas(rtl::Trim(tela_.Memo1->Text()));
        if (juntas.empty() || o.Largura <= 0) return;
        const std::u32string texto = rtl::ToUtf32("OBS: " + juntas);
        const size_t largura = static_cast<size_t>(o.Largura);
        for (size_t inicio = 0; inicio < texto.size(); inicio += largura) {
            std::u32string peca = texto.substr(inicio, largura);
            if (o.Preenchimento && peca.size() < largura) peca.append(largura - peca.size(), o.Preenchimento);
            LinhaObservacao(rtl::FromUtf32(peca), o.Fonte);
        }
    }

    void CortaSemQuebras() {
        const TObservacao& o = p_.Observacao;
        // A copy: the screen's memo stays as the user left it.
        const std::u32string texto = rtl::ToUtf32(tela_.Memo1->Text());
        const size_t tamanho = rtl::ToUtf32(rtl::Trim(tela_.Memo1->Text())).size();
        for (const TPecaObservacao& peca : o.Pecas) {
            if (static_cast<int>(tamanho) <= peca.Limiar) continue;
            const size_t inicio = static_cast<size_t>(peca.Inicio - 1);
            const std::u32string trecho =
                inicio < texto.size() ? texto.substr(inicio, static_cast<size_t>(o.Largura)) : std::u32string();
            LinhaObservacao(RemoveQuebraLinha(tela_, rtl::Trim(rtl::FromUtf32(trecho))), o.Fonte);
        }
    }

    const TPerfilCertificado& p_;
    TF_CertificadoInspecao& tela_;
    print::TRDprint& rd_;
    db::TQuery& q_;
    bool metodoC_ = false;
    int s_ = 0;
    int linha_ = 0, ultima_ = 0, itens_ = 0;
    double quantidade_ = 0, peso_ = 0;
    std::string consignatario_, destino_;
    std::vector<std::string> obs_;
    std::optional<db::TSavepoint> unidade_;
};

}  // namespace

std::string TextoItem(const TColunaItem& c, db::TDataSet& q) {
    const db::TField& f = q.FieldByName(c.Campo);
    switch (c.Conteudo) {
        case TColunaConteudo::Campo: return f.AsString();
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
}

void ImprimePaginas(const TPerfilCertificado& perfil, TF_CertificadoInspecao& tela) { Pagina(perfil, tela).Imprime(); }

}  // namespace certificados
