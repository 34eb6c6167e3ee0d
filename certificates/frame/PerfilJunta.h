#pragma once
// The certificates and guides whose observation joins the screen's texts and
// is printed in pieces padded with "*", whose empty item rows are filled with
// "*" and whose lower block is the routine's own (moving the caller's row or
// standing at fixed rows). The page loop is MotorJunta.h.
#include <vector>

#include "certificates/frame/PerfilCertificado.h"

namespace certificados {

// What a row of these lower blocks prints.
enum class TConteudoJunta {
    Vocabulario,    // the frame's vocabulary (Conteudo, Variante, Largura, Texto)
    Notas,          // edit_notas when its text is not empty (untrimmed), else NOTAS
    PesoPagina,     // the page's weight ",0.000" right-aligned to Largura
    QuantidadePagina,  // the page's quantity ",0.000" (three decimals) right-aligned to Largura
    Consignatario,  // edit_consignatario when not empty, else the kept consignee (never "DIVERSOS")
    Destino,        // edit_destino when not empty, else DESTINO of the row at hand
    Origem,         // split edit when ticked; else ESTABELECIMENTO_ORIGEM, or MARCA + " - S.I.F " + SIF
    OrigemForaMetodoC,  // as Origem, but nothing from the query under "METODO_C"
    Remetente,      // edtRemetente when ticked, else the kept sender
    Embarcador,     // edtEmbarcador when ticked, else the kept shipper
    Placa,          // "RODOVIARIO - " + PLACA_VEICULO
    CidadeEmpresa,  // CIDADE of Q_Empresa + "," right-aligned to Largura
    Dia, Mes, Ano,  // of the job's date; Ano "YY" with Largura 2, else "YYYY"
    ReabreSif,      // reopens the screen's Q_SIF; prints nothing
    EmbarcadorGuardado,  // the kept shipper, split or not
    MarcaSeDividido,     // edtMarca, only when CheckBox2 is ticked
    MarcaSeNaoDividido,  // MARCA, only when it is not
    CidadeVirgula,       // CIDADE of the item query + "," right-aligned to Largura
};

struct TLinhaJunta {
    int Linha = 0;  // from the block's first row, or the page's row when the block stands still
    int Coluna = 0;
    TConteudoJunta Conteudo = TConteudoJunta::Vocabulario;
    print::TFonte Fonte = print::comp17;
    TConteudo Vocabulario = TConteudo::Literal;
    int Variante = 0;
    int Largura = 0;
    const char* Texto = "";
};

// One page layout: rows, item columns and the lower block.
struct TLayoutJunta {
    int PrimeiraLinha = 15;
    int LinhasPagina = 10;
    std::vector<TColunaItem> Itens;
    // The block moves the caller's row this far down before it prints (for good).
    int MoveLinha = 0;
    // The block's rows count from the current row; otherwise they are the page's rows.
    bool BlocoRelativo = true;
    std::vector<TLinhaJunta> Bloco;
    // ... and this far down after it has printed.
    int MoveDepois = 0;
};

// Where "CONTINUA..." goes at a page break.
enum class TOndeContinua { LinhaAtual, UltimoItem };

struct TPerfilJunta : TPerfilCertificado {
    // Layouts[0] for edible products, Layouts[1] (when given) for the rest;
    // with one layout the edible check only guards the run.
    std::vector<TLayoutJunta> Layouts;
    const char* TagComestivel = "";
    // Item page break when row + FolgaItem - first row reaches the rows a page.
    int FolgaItem = 0;
    TOndeContinua ContinuaItem = TOndeContinua::LinhaAtual;
    TOndeContinua ContinuaObservacao = TOndeContinua::LinhaAtual;
    int ColunaContinua = 124;
    // The observation: edObsGeral, Memo1 and DBMemo1 (or Memo1 only), trimmed,
    // joined, "OBS: " in front; pieces of LarguraPeca padded with "*" at ColunaPeca.
    bool TresTextos = true;
    int LarguraPeca = 132;
    int ColunaPeca = 4;
    // The item's date line (producao_validade_produto) when CheckBox1 is ticked.
    bool LinhaDatas = false;
    // The kept consignee, sender and shipper take the typed edits first.
    bool GuardaDigitados = false;
    // The job's date: edit_data_emissao when positive, else today.
    bool DataDigitada = false;
    // What stands between the three observation texts.
    const char* SeparadorTextos = "";
    // The kept consignee and the typed one in the block are cut to this many characters (0: whole).
    int CorteConsignatario = 0;
    // ... and the kept one too (otherwise only the typed one).
    bool CorteNoGuardado = true;
    // Layouts[1] when the screen's ModeloGuia is not zero (instead of the edible check).
    bool LayoutPorModeloGuia = false;
};

}  // namespace certificados
