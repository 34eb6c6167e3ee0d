/*
 * Turns table rows into text printed at fixed places on a certificate. ImprimeBloco walks the rows
 * in order, skips those whose conditions fail and asks TextoConteudo for the text of the others,
 * except the plant list, which it prints itself. TextoConteudo chooses between what was typed on
 * the screen and the current rows of Q_Relatorio and Q_Empresa, so both queries must already stand
 * on the wanted row. The plant list borrows the screen's ColunaInicial while it runs.
 */
#include "certificates/frame/BlocoInferior.h"

#include "certificates/frame/U_CertificadoSanitario.h"
#include "common/routines/Rotinas.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace certificados {

namespace {

using hostscreens::TF_CertificadoInspecao;

std::string Campo(db::TDataSet& q, const char* nome) { return q.FieldByName(nome).AsString(); }

bool Marcado(TF_CertificadoInspecao& tela) { return tela.CheckBox2->Checked(); }

// Without kDataEmissao the typed date is ignored and the block is dated today. With it, a date
// edit holding 0 counts as not filled in, and the current item row supplies the date.
rtl::TDateTime DataDoBloco(TF_CertificadoInspecao& tela, int variante) {
    if (!(variante & kDataEmissao)) return rtl::Date();
    const rtl::TDateTime digitada = tela.edit_data_emissao->Date();
    if (digitada > 0) return digitada;
    return tela.Q_Relatorio->FieldByName("DATA_EMISSAO").AsDateTime();
}

}  // namespace

// Trimming makes an edit that holds just blanks count as untouched, so the query's value still
// prints.
bool Digitado(const ui::TCustomEdit& edit) { return !rtl::Trim(edit.Text()).empty(); }

std::string FormataPeso(double peso, int largura) { return AlinhaDireita(rtl::FormatFloat(",0.000", peso), largura); }

std::string FormataQuantidade(double quantidade, int largura) {
    return AlinhaDireita(rtl::FormatFloat(",0.00", quantidade), largura);
}

std::string TextoConteudo(TF_CertificadoInspecao& tela, const TLinhaBloco& l, const TSituacaoBloco& s) {
    db::TDataSet& q = *tela.Q_Relatorio;
    // Both are needed: the row must allow the split edit and the box must be ticked. A ticked box
    // leaves rows without kDividido on their usual source.
    const bool dividido = (l.Variante & kDividido) && Marcado(tela);
    switch (l.Conteudo) {
        case TConteudo::Literal: return l.Texto;
        case TConteudo::Notas: return Digitado(*tela.edit_notas) ? tela.edit_notas->Text() : Campo(q, "NOTAS");
        case TConteudo::Serie: return tela.edSerie->Text();
        case TConteudo::TotalPeso: return FormataPeso(tela.TotalPeso, l.Largura);
        case TConteudo::TotalQuantidade: return FormataQuantidade(tela.TotalQuantidade, l.Largura);
        case TConteudo::Temperatura: return tela.edGrau1->Text() + " " + tela.edGrau2->Text();
        case TConteudo::ObsGeral: return tela.edObsGeral->Text();
        case TConteudo::PontoEmbarque: return dividido ? tela.edtPontoEmbarque->Text() : Campo(q, "PONTO_EMBARQUE");
        case TConteudo::Remetente:
            if (dividido) return tela.edtRemetente->Text();
            if ((l.Variante & kDigitado) && Digitado(*tela.edit_remetente)) return tela.edit_remetente->Text();
            return Campo(q, "REMETENTE");
        case TConteudo::Marca:
            if (dividido) return tela.edtMarca->Text();
            return (l.Variante & kLiteral) ? std::string(l.Texto) : Campo(q, "MARCA");
        case TConteudo::Consignatario:
            // A typed consignee wins even when ImprimeDiversos is set; Destino below follows the
            // same order.
            if (Digitado(*tela.edit_consignatario)) return tela.edit_consignatario->Text();
            return tela.ImprimeDiversos ? "DIVERSOS" : tela.ConsignatarioReferencia;
        case TConteudo::Origem: {
            if (dividido) return tela.edtEstabelecimentoOrigem->Text();
            const std::string origem = Campo(q, "ESTABELECIMENTO_ORIGEM");
            // kOrigemGuia is tested before kOrigemSimplificada and prints nothing outside
            // METODO_C, though a ticked split edit has already returned above. With no origin,
            // MARCA "ABC" and SIF 12 give "ABC - S.I.F 12".
            if (l.Variante & kOrigemGuia) {
                if (!s.MetodoC) return {};
                return !origem.empty() ? origem : Campo(q, "MARCA") + " - S.I.F " + Campo(q, "SIF");
            }
            if (l.Variante & kOrigemSimplificada)
                return !origem.empty() ? origem : std::string(l.Texto) + "S.I.F " + Campo(q, "SIF");
            return origem;
        }
        case TConteudo::Embarcador: return dividido ? tela.edtEmbarcador->Text() : Campo(q, "EMBARCADOR");
        case TConteudo::MeioTransporte: return std::string(l.Texto) + Campo(q, "MEIO_TRANSPORTE");
        case TConteudo::Destino:
            if (Digitado(*tela.edit_destino)) return tela.edit_destino->Text();
            return tela.ImprimeDiversos ? "DIVERSOS" : Campo(q, "DESTINO");
        case TConteudo::NumeroLacre:
            return Campo(q, "NUMERO_LACRE") + ((l.Variante & kComSif) ? std::string(l.Texto) + Campo(q, "SIF") : "");
        case TConteudo::HoraLacreTela: {
            // Zero stands for an unset time, so a seal time of exactly midnight prints nothing
            // too.
            const rtl::TDateTime hora = tela.RaruzoDateTimeEdit3->Time();
            return hora == 0 ? std::string() : rtl::FormatDateTime(rtl::FormatSettings().LongTimeFormat, hora);
        }
        case TConteudo::HoraLacreConsulta: return Campo(q, "HORA_LACRE");
        case TConteudo::Vias: {
            const double vias = tela.edVias->Value();
            if ((l.Variante & kSomentePositivo) && vias <= 0) return {};
            return rtl::FormatFloat("00", vias);
        }
        case TConteudo::CidadeConsulta: return AlinhaDireita(Campo(q, "CIDADE"), l.Largura);
        case TConteudo::CidadeEmpresa: return Campo(*tela.Q_Empresa, "CIDADE");
        case TConteudo::NomeEmpresa: return Campo(*tela.Q_Empresa, "NOME_EMPRESA");
        case TConteudo::SifEmpresa: return std::string(l.Texto) + Campo(q, "SIF");
        case TConteudo::ListaSif: return {};  // printed by ImprimeBloco, one text per plant
        case TConteudo::Observacao: {
            std::string obs = Campo(q, "OBSERVACAO_CERTIFICADO");
            if (rtl::Trim(obs).empty()) return {};
            std::u32string resto = rtl::ToUtf32(obs);
            // Here Variante is a piece number, not a set of flags. Pieces are cut in UTF-32 so an
            // accented letter counts as one character. A 100-character text gives 82 characters to
            // piece 1 and 18 to piece 2; anything past 164 is not printed.
            if (l.Variante == 2) {
                // The min keeps the erase inside a text shorter than 82, which then leaves piece 2
                // empty.
                resto.erase(0, std::min<size_t>(82, resto.size()));
                if (rtl::Trim(rtl::FromUtf32(resto)).empty()) return {};
            }
            return RemoveQuebraLinha(tela, rtl::Trim(rtl::FromUtf32(resto.substr(0, 82))));
        }
        case TConteudo::Dia: return rtl::FormatDateTime("dd", DataDoBloco(tela, l.Variante));
        case TConteudo::Mes: return NomeMes(DecodificaDataHora(DataDoBloco(tela, l.Variante)).Mes);
        case TConteudo::Ano: return rtl::FormatDateTime(l.Largura == 2 ? "yy" : "yyyy", DataDoBloco(tela, l.Variante));
    }
    return {};
}

void ImprimeBloco(TF_CertificadoInspecao& tela, print::TRDprint& rd, const std::vector<TLinhaBloco>& linhas,
                  const TSituacaoBloco& s, int deslocamento) {
    for (const TLinhaBloco& l : linhas) {
        const unsigned c = l.Condicao;
        // Each flag set can veto the row, so cM | cD needs both METODO_C and the data setting, and
        // 0 prints in every case.
        if (((c & cM) && !s.MetodoC) || ((c & cN) && s.MetodoC) || ((c & cD) && !s.ImprimeDados) ||
            ((c & cNaoD) && s.ImprimeDados))
            continue;
        if (l.Conteudo == TConteudo::ListaSif) {
            db::TQuery& sif = *tela.Q_SIF;
            sif.Close();
            sif.Open();
            // The list moves the screen's column shift and leaves it as it found it.
            const int guardada = tela.ColunaInicial;
            // This list starts from the screen's ColunaInicial rather than deslocamento. With
            // ColunaInicial 0 and Coluna 10, three plants print at columns 10, 15 and 20.
            for (sif.First(); !sif.Eof(); sif.Next()) {
                rd.ImpF(l.Linha, tela.ColunaInicial + l.Coluna, std::string(l.Texto) + sif.FieldByName("SIF").AsString(),
                        l.Fonte);
                tela.ColunaInicial += 5;
            }
            tela.ColunaInicial = guardada;
            continue;
        }
        rd.ImpF(l.Linha, deslocamento + l.Coluna, TextoConteudo(tela, l, s), l.Fonte);
    }
}

}  // namespace certificados
