/*
 * Prints one certificate job from a profile: item rows, then the observation cut into pieces, then
 * asterisk rows down to the foot of the page, with a lower block closing each page. The run picks
 * a layout and keeps the names of the first row before any printing, and stamps the batches at
 * that point when the profile asks for it. All steps share the row cursor linha_, the page totals
 * and the position of Q_Relatorio, which the lower block reads directly. A page break therefore
 * prints the block before it clears the totals.
 */
#include "certificates/frame/MotorJunta.h"

#include <optional>

#include "certificates/frame/MotorPagina.h"
#include "certificates/frame/U_CertificadoSanitario.h"
#include "common/routines/Rotinas.h"
#include "platform/db/Database.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "salesplug/RotinasVendas.h"

namespace certificados {

namespace {

using hostscreens::TF_CertificadoInspecao;

std::string Campo(db::TDataSet& q, const char* nome) { return q.FieldByName(nome).AsString(); }

// The query's value unless the typed edit holds text.
std::string DigitadoOu(const ui::TCustomEdit& edit, db::TDataSet& q, const char* campo) {
    return Digitado(edit) ? edit.Text() : Campo(q, campo);
}

// One object serves one run, since the totals and the cursor are not set back for a second one. It
// keeps references to the profile and the screen, so both must outlive it.
class Junta {
public:
    Junta(const TPerfilJunta& perfil, TF_CertificadoInspecao& tela)
        : p_(perfil), tela_(tela), rd_(Componente(perfil, tela)), q_(*tela.Q_Relatorio) {}

    void Imprime() {
        // Starts at 1 so that a profile without the check takes the first layout, unless
        // ModeloGuia decides.
        int comestivel = 1;
        if (p_.Comestivel != TEscopoComestivel::Nenhum) comestivel = VerificaComestivel(tela_, p_.Comestivel, p_.TagComestivel);
        const bool segundo = p_.LayoutPorModeloGuia ? tela_.ModeloGuia != 0 : comestivel != 1;
        // A profile with a single layout gets index 0 whatever the choice was; at() throws when
        // the profile has no layout.
        l_ = &p_.Layouts.at(p_.Layouts.size() > 1 && segundo ? 1 : 0);
        metodoC_ = MetodoC();
        linha_ = ultimoItem_ = l_->PrimeiraLinha;
        data_ = rtl::Date();
        if (p_.DataDigitada && tela_.edit_data_emissao->Date() > 0) data_ = tela_.edit_data_emissao->Date();
        q_.First();
        if (!q_.IsEmpty()) {
            const bool d = p_.GuardaDigitados;
            // These names are read once, on the first row, so later pages repeat them although the
            // query has moved on. With no rows they stay empty.
            consignatario_ = d ? DigitadoOu(*tela_.edit_consignatario, q_, "CONSIGNATARIO") : Campo(q_, "CONSIGNATARIO");
            remetente_ = d ? DigitadoOu(*tela_.edit_remetente, q_, "REMETENTE") : Campo(q_, "REMETENTE");
            embarcador_ = d ? DigitadoOu(*tela_.edit_embarcador, q_, "EMBARCADOR") : Campo(q_, "EMBARCADOR");
            if (p_.CorteNoGuardado) consignatario_ = Corta(consignatario_);
            destino_ = Campo(q_, "DESTINO");
            if (p_.Carimbo.Forma != TFormaCarimbo::Nenhuma) Carimba();
        }

        while (!q_.Eof()) {
            // Tested before the row is printed. With PrimeiraLinha 10, LinhasPagina 12 and
            // FolgaItem 0 the rows 10 to 21 are used and row 22 breaks; FolgaItem 1 breaks at 21
            // already, which leaves room for an item that takes two rows.
            if (linha_ + p_.FolgaItem - l_->PrimeiraLinha >= l_->LinhasPagina) Quebra(p_.ContinuaItem);
            for (const TColunaItem& c : l_->Itens) rd_.ImpF(linha_, c.Coluna, TextoItem(c, q_), p_.FonteItens);
            if (p_.LinhaDatas && tela_.CheckBox1->Checked()) {
                const std::string datas = rtl::Trim(Campo(q_, "PRODUCAO_VALIDADE_PRODUTO"));
                // The dates take a row of their own below the item, and ultimoItem_ then points at
                // that row.
                if (!datas.empty()) rd_.ImpF(++linha_, p_.ColunaPeca, Preenche(rtl::ToUtf32(datas)), p_.FonteItens);
            }
            quantidade_ += q_.FieldByName("QUANTIDADE").AsFloat();
            peso_ += q_.FieldByName("PESO").AsFloat();
            // From here the query stands on the next row, so a break at the top of the loop fills
            // the lower block's query fields from the row about to be printed.
            q_.Next();
            ultimoItem_ = linha_;
            ++linha_;
            Guarda();
            VerificaDiversos(tela_);
        }

        std::u32string texto = rtl::ToUtf32(Observacao());
        const size_t largura = static_cast<size_t>(p_.LarguraPeca);
        // Cuts by characters, not bytes, so an accented letter is not split. With LarguraPeca 100
        // a text of 230 gives rows of 100, 100 and 30 plus 70 asterisks. LarguraPeca must be
        // positive, or nothing is erased and the loop does not end.
        while (!texto.empty()) {
            if (linha_ - l_->PrimeiraLinha >= l_->LinhasPagina) Quebra(p_.ContinuaObservacao);
            rd_.ImpF(linha_++, p_.ColunaPeca, Preenche(texto.substr(0, largura)), p_.FonteItens);
            texto.erase(0, std::min(largura, texto.size()));
        }
        while (linha_ - l_->PrimeiraLinha < l_->LinhasPagina)
            rd_.ImpF(linha_++, p_.ColunaPeca, ReplicaCaracter(U'*', p_.LarguraPeca), p_.FonteItens);

        Bloco();
        // Reached only when all printing went through; an exception before this line leaves the
        // savepoint unreleased and the stamps are undone.
        if (unidade_) unidade_->Release();
    }

private:
    std::string Corta(const std::string& texto) const {
        if (p_.CorteConsignatario <= 0) return texto;
        return rtl::FromUtf32(rtl::ToUtf32(texto).substr(0, static_cast<size_t>(p_.CorteConsignatario)));
    }

    // Fills a short piece up to LarguraPeca but does not cut a long one, so a long dates text
    // prints whole.
    std::string Preenche(std::u32string peca) const {
        const size_t largura = static_cast<size_t>(p_.LarguraPeca);
        if (peca.size() < largura) peca.append(largura - peca.size(), U'*');
        return rtl::FromUtf32(peca);
    }

    // The screen's texts joined, "OBS: " in front when anything is left.
    std::string Observacao() const {
        std::string juntas = rtl::Trim(tela_.Memo1->Text());
        if (p_.TresTextos)
            juntas = rtl::Trim(tela_.edObsGeral->Text()) + p_.SeparadorTextos + juntas + p_.SeparadorTextos +
                     rtl::Trim(tela_.DBMemo1->Text());
        juntas = JuntaLinhas(juntas);
        // Separators alone, when they are blank, count as no observation, and the filler then
        // starts right below the items.
        return rtl::Trim(juntas).empty() ? std::string() : "OBS: " + juntas;
    }

    void Carimba() {
        // The stamps of this job stand or fall with it.
        db::TDatabase* base = db::TDatabase::Find("Data_Base");
        if (!base) throw rtl::Exception("Data_Base não encontrado");
        // The savepoint has to exist before the stamping, or the stamps would lie outside it.
        unidade_.emplace(*base);
        CarimbaLotes(tela_, p_.Carimbo.Forma, p_.Carimbo.Comentario);
    }

    void Guarda() {
        tela_.PrimeiroConsignatario = consignatario_;
        tela_.PrimeiroDestino = destino_;
        tela_.QuantidadeCalculada = quantidade_;
        tela_.PesoCalculado = peso_;
    }

    void Quebra(TOndeContinua onde) {
        Bloco();
        // Bloco has already moved linha_ by MoveLinha and MoveDepois, while ultimoItem_ still
        // holds the row of the last item.
        const int linha = onde == TOndeContinua::UltimoItem ? ultimoItem_ : linha_;
        rd_.ImpF(linha, p_.ColunaContinua, "CONTINUA...", p_.FonteItens);
        linha_ = l_->PrimeiraLinha;
        rd_.Novapagina();
        // A new page starts its own totals, and the screen shows them.
        quantidade_ = 0;
        peso_ = 0;
        Guarda();
    }

    // A relative block counts its rows from the cursor: with linha_ 22, MoveLinha 2 and a Linha of
    // 3 the text goes to row 27. Otherwise Linha is the row on the page and the cursor plays no
    // part.
    void Bloco() {
        linha_ += l_->MoveLinha;
        for (const TLinhaJunta& b : l_->Bloco) {
            const std::string texto = TextoBloco(b);
            if (texto.empty()) continue;
            rd_.ImpF(l_->BlocoRelativo ? linha_ + b.Linha : b.Linha, b.Coluna, texto, b.Fonte);
        }
        linha_ += l_->MoveDepois;
    }

    std::string TextoBloco(const TLinhaJunta& b) {
        const bool dividido = tela_.CheckBox2->Checked();
        switch (b.Conteudo) {
            case TConteudoJunta::Vocabulario: {
                TLinhaBloco v{b.Linha, b.Coluna, b.Fonte, b.Vocabulario, b.Variante, b.Largura, 0, b.Texto};
                TSituacaoBloco s;
                s.MetodoC = metodoC_;
                return TextoConteudo(tela_, v, s);
            }
            case TConteudoJunta::Notas:
                return !tela_.edit_notas->Text().empty() ? tela_.edit_notas->Text() : Campo(q_, "NOTAS");
            case TConteudoJunta::PesoPagina: return FormataPeso(peso_, b.Largura);
            case TConteudoJunta::QuantidadePagina:
                return AlinhaDireita(rtl::FormatFloat(",0.000", quantidade_), b.Largura);
            case TConteudoJunta::Consignatario:
                // Only emptiness is tested here, so typed blanks replace the kept consignee. The
                // typed text is cut on the spot; the kept one was cut at the start if
                // CorteNoGuardado is set.
                return !tela_.edit_consignatario->Text().empty() ? Corta(tela_.edit_consignatario->Text()) : consignatario_;
            case TConteudoJunta::Destino:
                return !tela_.edit_destino->Text().empty() ? tela_.edit_destino->Text() : Campo(q_, "DESTINO");
            case TConteudoJunta::Origem:
            case TConteudoJunta::OrigemForaMetodoC: {
                if (dividido) return tela_.edtEstabelecimentoOrigem->Text();
                // The ticked box is looked at first, so a typed origin prints even when metodoC_
                // is set.
                if (b.Conteudo == TConteudoJunta::OrigemForaMetodoC && metodoC_) return {};
                const std::string origem = Campo(q_, "ESTABELECIMENTO_ORIGEM");
                return !origem.empty() ? origem : Campo(q_, "MARCA") + " - S.I.F " + Campo(q_, "SIF");
            }
            case TConteudoJunta::Remetente: return dividido ? tela_.edtRemetente->Text() : remetente_;
            case TConteudoJunta::Embarcador: return dividido ? tela_.edtEmbarcador->Text() : embarcador_;
            case TConteudoJunta::Placa: return "RODOVIARIO - " + Campo(q_, "PLACA_VEICULO");
            case TConteudoJunta::CidadeEmpresa:
                return AlinhaDireita(Campo(*tela_.Q_Empresa, "CIDADE") + ",", b.Largura);
            case TConteudoJunta::Dia: return rtl::FormatDateTime("dd", data_);
            case TConteudoJunta::Mes: return NomeMes(DecodificaDataHora(data_).Mes);
            // Largura does not align here; it picks the two-digit year when it is 2.
            case TConteudoJunta::Ano: return rtl::FormatDateTime(b.Largura == 2 ? "yy" : "yyyy", data_);
            case TConteudoJunta::EmbarcadorGuardado: return embarcador_;
            case TConteudoJunta::MarcaSeDividido: return dividido ? tela_.edtMarca->Text() : std::string();
            case TConteudoJunta::MarcaSeNaoDividido: return dividido ? std::string() : Campo(q_, "MARCA");
            case TConteudoJunta::CidadeVirgula: return AlinhaDireita(Campo(q_, "CIDADE") + ",", b.Largura);
            // Done for its effect: the empty text makes Bloco print nothing, and block rows listed
            // after it see the reopened query.
            case TConteudoJunta::ReabreSif:
                tela_.Q_SIF->Close();
                tela_.Q_SIF->Open();
                return {};
        }
        return {};
    }

    const TPerfilJunta& p_;
    TF_CertificadoInspecao& tela_;
    print::TRDprint& rd_;
    db::TQuery& q_;
    // Points into the profile's Layouts and is set at the start of Imprime, before any other
    // method uses it.
    const TLayoutJunta* l_ = nullptr;
    bool metodoC_ = false;
    int linha_ = 0, ultimoItem_ = 0;
    double quantidade_ = 0, peso_ = 0;
    rtl::TDateTime data_ = 0;
    std::string consignatario_, destino_, remetente_, embarcador_;
    // Empty when the profile stamps nothing.
    std::optional<db::TSavepoint> unidade_;
};

}  // namespace

void ImprimeJunta(const TPerfilJunta& perfil, TF_CertificadoInspecao& tela) { Junta(perfil, tela).Imprime(); }

}  // namespace certificados
