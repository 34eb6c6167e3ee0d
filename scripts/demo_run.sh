#!/usr/bin/env bash
# Runs the demo on a fresh demo database with the programs of a build:
#   scripts/demo_run.sh BIN_DIR OUT_DIR [PART...]
# scripts/demo.sh calls it after a release build; the test run calls it with
# the sanitized build, so a demo step that stops failing is a failing test.
# The steps come in parts ("if part NAME; then ... fi"), each on its own copy
# of the demo database as init made it, so no part leans on what another one
# did. Without PARTs, init makes the demo database in OUT_DIR and every part
# runs in order; with them, only the parts named run, on copies of
# KORVA_DEMO_MODEL (made by init in OUT_DIR when unset): the test run runs
# each part as a test of its own, side by side. "--init" alone only makes
# the demo database; "--parts" lists the parts.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [[ "${3:-}" == --parts ]]; then
  sed -n 's/^if part \([a-z_]*\); then$/\1/p' "${BASH_SOURCE[0]}"
  exit 0
fi
bin="$(cd "$1" && pwd)"
mkdir -p "$2"
out="$(cd "$2" && pwd)"
shift 2
trap 'echo "demo_run.sh: the step at line $LINENO failed" >&2' ERR
cd "$out"
host="$bin/erphost"
asked=("$@")
model="${KORVA_DEMO_MODEL:-}"
if [[ -z "$model" || "${asked[*]}" == --init ]]; then
  rm -rf "$out/remessas"
  "$host" --db "$out/erp.db" init --demo --force
  # Each part (and each of the main roads of host/roads) starts from the demo as it was made.
  model="$out/demo_inicial.db"
  cp "$out/erp.db" "$model"
  [[ "${asked[*]}" == --init ]] && exit 0
fi
# The demo follows the day it was made: its rows lie around its day (a
# Friday of the week init ran in, by the clock or KORVA_CLOCK), and every
# step walks it on that day, 10:00, as a clerk would; dates typed below are
# days from it ("$(dia 3)": the Monday after).
# (the parts start side by side, each reading the one model: they wait on each other's locks)
dia_iso=$(sqlite3 -cmd ".timeout 60000" "$model" \
  "SELECT date(julianday('1899-12-30') + DATA_DEMONSTRACAO) FROM \"KORVA.DEMONSTRACAO\"")
[[ -n "$dia_iso" ]] || { echo "demo: $model holds no demo day" >&2; exit 1; }
dia() { date -d "$dia_iso ${1:-0} days" +%d/%m/%Y; }
# The batch "erphost batch" made ("Lote N criado com ...") and the file
# "erphost remittance" wrote ("... Arquivo de remessa: FILE"), read from their output.
lote_criado() { sed -n 's/^Lote \([0-9]*\) criado com .*/\1/p'; }
arquivo_enviado() { sed -n 's/^.*Arquivo de remessa: //p'; }
export KORVA_CLOCK="$(dia 0) 10:00:00"
# Whether the part NAME runs; when it does, $out/erp.db becomes a new copy of
# the demo database, its remittance files going to $out/remessas/NAME. The
# remittance files are numbered through the day: a part starts from an empty
# folder, as its fresh database does.
part() {
  if ((${#asked[@]})) && [[ " ${asked[*]} " != *" $1 "* ]]; then
    return 1
  fi
  echo "== $1"
  # called as a condition, where set -e does not hold: a failed setup ends the run
  { rm -f "$out/erp.db" "$out/erp.db-wal" "$out/erp.db-shm" "$out/erp.db-journal" &&
    cp "$model" "$out/erp.db" &&
    rm -rf "$out/remessas/$1" &&
    mkdir -p "$out/remessas/$1" &&
    sqlite3 "$out/erp.db" "UPDATE \"KORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO\" SET DIRETORIO_ARQUIVO_REMESSA = '$out/remessas/$1/'" > /dev/null; } ||
    { echo "demo: the part $1 could not be set up" >&2; exit 1; }
}
if part tour; then
"$host" --db "$out/erp.db" tour --out "$out"
fi
if part banco_receber; then
# The bank register driven by a script of user actions (what the user sees
# goes to banco.txt): cheque positions, bar-code types and a new field, the
# homologation lock of Itau and a new bank.
"$bin/korva_banco_screen" --db "$out/erp.db" --script "$root/slips/scripts/banco_demo.txt" > "$out/banco.txt"
echo "  $out/banco.txt (the bank register, scripted)"
# The receivable title list: the open titles of a client, as the host opens it.
printf 'select ComboBox1 Favorecido\nselect ComboBox2 Contendo\nset Word_Search Litoral\nclick RadioIdentico\nclick B_Pesquisa\nprint\nclose OK\n' \
  > "$out/titulos_receber.script"
"$host" --db "$out/erp.db" screen ex_titulo_receber --script "$out/titulos_receber.script" > "$out/titulos_receber.txt"
echo "  $out/titulos_receber.txt (the receivable title list, scripted)"
# Title 2 in the title editor: a rebate instruction changes the title at once.
"$host" --db "$out/erp.db" screen ex_titulo_receber --script "$root/receivables/demo/instrucoes.txt" \
    > "$out/titulo_receber_instrucoes.txt"
echo "  $out/titulo_receber_instrucoes.txt (a rebate instruction on a receivable title, scripted)"
# Title 6510 in the title editor: the slip dialog makes its slip and queues
# the e-mail to the client's two addresses; `erphost mail` then sends the
# queue to the local SMTP server of the tests (STARTTLS with a test CA it
# makes, which the client trusts through KORVA_SMTP_CA_FILE; a login with a
# password drawn for this run). Nothing leaves the machine.
"$host" --db "$out/erp.db" screen ex_titulo_receber --script "$root/receivables/demo/envio_boleto.txt" \
    > "$out/envio_boleto.txt"
senha_smtp="$(mktemp)"
trap 'rm -f "$senha_smtp"' EXIT
head -c 18 /dev/urandom | base64 > "$senha_smtp"
"$bin/korva_smtp_local" --user cobranca --password-file "$senha_smtp" -- "$host" --db "$out/erp.db" mail \
    > "$out/email_boleto.txt"
rm -f "$senha_smtp"
echo "  $out/envio_boleto.txt and email_boleto.txt (a slip e-mailed: queued in the slip dialog, sent by erphost mail)"

# The settlement screen: a client's titles of both companies gathered by key,
# the settlement editor with its provisional transaction, one title in part.
"$host" --db "$out/erp.db" screen Ex_F_Liquidacao_Titulo --script "$root/settlement/demo/liquidacao.txt" \
    > "$out/liquidacao_titulos.txt"
echo "  $out/liquidacao_titulos.txt (the settlement screen and editor, scripted)"

# Title 36001 sent for approval: its report stored as the title's annex, its fields locked.
"$host" --db "$out/erp.db" screen ex_titulo_receber --script "$root/receivables/demo/aprovacao.txt" \
    > "$out/titulo_receber_aprovacao.txt"
echo "  $out/titulo_receber_aprovacao.txt (a manual receivable title sent for approval, scripted)"
fi
if part exportacao; then
# The export order list driven by a script of user actions.
# The locator keeps its preference in the demo's own folder.
XDG_CONFIG_HOME="$out/config" "$host" --db "$out/erp.db" screen Ex_F_OrdemVendaExportacao --plugin salesplug --modal \
    --script "$root/exportorders/orders/demo/lista_ordens.txt" > "$out/ordem_venda_exportacao.txt"
echo "  $out/ordem_venda_exportacao.txt (the export order list and its advanced search, scripted)"
# Export order 5451's released containers: a copy into its second invoice, its shipping closed and opened again.
XDG_CONFIG_HOME="$out/config" "$host" --db "$out/erp.db" screen Ex_F_OrdemVendaExportacao --plugin salesplug --modal \
    --script "$root/exportorders/orders/demo/liberacao_container.txt" > "$out/liberacao_container.txt"
echo "  $out/liberacao_container.txt (released containers, copy and shipping closure, scripted)"
# A new export order built from a proforma in the order editor, saved with its items.
"$host" --db "$out/erp.db" screen Ex_F_OrdemVendaExportacao --plugin salesplug --modal \
    --script "$root/exportorders/orders/demo/nova_ordem.txt" > "$out/nova_ordem_venda.txt"
echo "  $out/nova_ordem_venda.txt (a new export order from a proforma, scripted)"
# Export order 5701 in the order editor: the purchase orders on its "Ordem Compra" tab.
"$host" --db "$out/erp.db" screen Ex_F_OrdemVendaExportacao --plugin salesplug --modal \
    --script "$root/exportorders/orders/demo/ordem_compra.txt" > "$out/ordem_venda_ordem_compra.txt"
echo "  $out/ordem_venda_ordem_compra.txt (the purchase orders of an export order, scripted)"
# Export order 5550: discounts, exchange contracts, summary and payment orders;
# its invoice's contract links, expenses and status history.
"$host" --db "$out/erp.db" screen Ex_F_OrdemVendaExportacao --plugin salesplug --modal \
    --script "$root/exportorders/orders/demo/dinheiro_ordem.txt" > "$out/ordem_venda_financeiro.txt"
echo "  $out/ordem_venda_financeiro.txt (the money of an export order and of its invoice, scripted)"
# Purchase order 2026/901 of that export order: an item of direct application
# distributed by a sharing table, instalments generated again, the order closed.
"$host" --db "$out/erp.db" screen Ex_F_OrdemVendaExportacao --plugin salesplug --modal \
    --script "$root/exportorders/purchaseorders/demo/compra_direta.txt" > "$out/compra_direta.txt"
echo "  $out/compra_direta.txt (a direct purchase order: item, distribution, instalments, close; scripted)"
# Export order 5301: the documents of its templates sent to the printer for its two invoices.
"$host" --db "$out/erp.db" screen Ex_F_OrdemVendaExportacao --plugin salesplug --modal \
    --script "$root/exportorders/documents/demo/documentos.txt" > "$out/documentos_ordem_venda.txt"
echo "  $out/documentos_ordem_venda.txt (documents from stored templates of an export order, scripted)"
# Export order 5311 printed as a sales contract, with the technical sheets of its products.
"$host" --db "$out/erp.db" screen Ex_F_OrdemVendaExportacao --plugin salesplug --modal \
    --script "$root/exportorders/products/demo/impressao_ordem.txt" > "$out/impressao_ordem_venda.txt"
echo "  $out/impressao_ordem_venda.txt (the order print and technical sheets, scripted)"
# The sales-order statement of demo order 1001, printed to a PDF file.
"$host" --db "$out/erp.db" screen Ex_F_RExtratoOrdemVenda --plugin reportplug --modal \
    --script "$root/reportplug/demo/extrato_1001.txt" > "$out/extrato_ordem_venda.txt"
echo "  $out/extrato_ordem_venda_1001.pdf (the sales-order statement, scripted)"
fi
if part pagar; then
# The payable-title list driven by a script of user actions: a new title typed
# in the editor, stored and found again.
"$host" --db "$out/erp.db" screen ex_titulo_pagar --modal \
    --script "$root/payables/demo/titulo_pagar.txt" > "$out/titulo_pagar.txt"
echo "  $out/titulo_pagar.txt (the payable-title list, scripted)"
# The payment screen: open titles of a supplier found, marked and paid by
# cheque (the advance-balance warning first); the cheque reaches the BEMATECH
# driver's stand-in, which logs its calls.
rm -f "$out/cheque_demo.log"
KORVA_CHEQUE_DRIVER_LOG="$out/cheque_demo.log" "$host" --db "$out/erp.db" screen ex_pagamento_titulo --modal \
    --script "$root/payments/demo/pagamento_titulo.txt" > "$out/pagamento_titulo.txt"
echo "  $out/pagamento_titulo.txt (the payment screen, scripted)"
# The payment dialog of the demo: the cheque the BEMATECH driver was given.
echo "  $out/cheque_demo.log (the cheque of the demo payment):"
# (the driver takes the workstation's ANSI text)
grep -ah "Bematech_DP_ImprimeCheque" "$out/cheque_demo.log" | iconv -f CP1252 -t UTF-8 | sed 's/^/    /'
# The main road: a title with its Itaú modality row typed on the screens,
# approved, gathered into a batch of the Itaú account 101 and sent.
"$host" --db "$out/erp.db" screen ex_titulo_pagar --modal \
    --script "$root/payables/demo/modalidade_pagamento.txt" > "$out/modalidade_pagamento.txt"
# the list's row of NF-9002: company | key | species | number ...
titulo=$(grep -o 'Current="[0-9]* | [0-9]* | [A-Z]* | NF-9002 ' "$out/modalidade_pagamento.txt" | head -1 | cut -d'|' -f2 | tr -d ' ')
if [[ -n "$titulo" ]]; then
  "$host" --db "$out/erp.db" approve "$titulo" > /dev/null
  lote=$("$host" --db "$out/erp.db" batch --account 101 --date "$(dia 3)" "$titulo" | lote_criado)
  "$host" --db "$out/erp.db" remittance "$lote" > "$out/remessa_modalidade.txt"
  echo "  $(cat "$out/remessa_modalidade.txt") (the Itaú file of title $titulo, batch $lote)"
fi
fi
if part documentos; then
# The Resquino sanitary certificate of the demo load again (the tour printed
# it first), with the document kind "Guia de Trânsito": the batches take "G"
# and document 4472; also the ESC/P stream the printer would get.
"$host" --db "$out/erp.db" certificate ex_impressao_certificado_sanitario_resquino --orders 5901,5902,5903 \
    --set edCertificado=4472 --set edVias=3 --set RaruzoRadioGroup1=0 --escp "$out/guia_resquino.prn" > "$out/guia_resquino.txt"
echo "  $out/guia_resquino.txt and guia_resquino.prn (the Resquino certificate printed as a transit guide, batches stamped G)"
# Pre-printed Banco do Brasil slips of three titles (numbered from 500) and
# the document duplicates of two titles, both also as PDF previews.
"$host" --db "$out/erp.db" slipprint ex_imprime_boletos_nota_saida_banco_do_brasil --first 500 34501 34502 34503 \
    --pdf "$out/boletos_matriciais.pdf" > "$out/boletos_matriciais.txt"
echo "  $out/boletos_matriciais.txt and .pdf (pre-printed slips of titles 34501-34503)"
"$host" --db "$out/erp.db" duplicates ex_impressao_duplicata_yostrela 34521 34523 --conditions 3% \
    --pdf "$out/duplicatas.pdf" > "$out/duplicatas.txt"
echo "  $out/duplicatas.txt and .pdf (the document duplicates of titles 34521 and 34523)"
# A large-form transit guide, a large-form certificate and the per-invoice
# 12-line certificate of the demo loads.
"$host" --db "$out/erp.db" certificate ex_impressao_guia_transito_vastrupe --orders 59101,59103 \
    --set edCertificado=4473 > "$out/guia_vastrupe.txt"
"$host" --db "$out/erp.db" certificate ex_impressao_certificado_sanitario_corvedo --orders 59102 \
    --set edCertificado=4474 > "$out/certificado_corvedo.txt"
"$host" --db "$out/erp.db" certificate ex_impressao_certificado_sanitario_ostravelnorte --orders 5951,5952,5953 \
    --set edCertificado=4475 --set edVias=2 > "$out/certificado_ostravelnorte.txt"
echo "  $out/guia_vastrupe.txt, certificado_corvedo.txt, certificado_ostravelnorte.txt (large-form and per-invoice documents)"

fi
if part titulos_pagar; then
# Payable titles: occurrences, attachments, receipts and a slip typed as its line.
# AB-100's occurrences (a number change, a bank-number change taken back, a
# supplier contact) and a note file attached and opened again.
printf 'Nota fiscal 4411 de Embalagens Cerrado: 480,00 em caixas de papelão.\n' > "$out/nota_4411.txt"
"$host" --db "$out/erp.db" screen ex_titulo_pagar --modal \
    --script "$root/payables/demo/ocorrencias_anexos.txt" > "$out/ocorrencias_anexos.txt"
echo "  $out/ocorrencias_anexos.txt (a payable title's occurrences and attachments, scripted)"
# NF-9102's payment receipt and the payable list, each in the print preview.
"$host" --db "$out/erp.db" screen ex_titulo_pagar --modal \
    --script "$root/payables/demo/recibo_pagar.txt" > "$out/recibo_pagar.txt"
echo "  $out/recibo_pagar.txt (a payment receipt and the list's print, scripted)"
# The editor left on "Nota Entrada" and "Compensação", then the list closed;
# instalments refused for a title without a value.
for script in nota_entrada gerar_parcelas_sem_valor; do
  "$host" --db "$out/erp.db" screen ex_titulo_pagar --script "$root/payables/demo/$script.txt" > "$out/$script.txt"
  echo "  $out/$script.txt (scripted)"
done
fi
if part boletos_pagar; then
# An Itaú slip typed as its line on a "31" row of NF-9003 (account 101) and a
# utility bill's bar code on a Santander "11" row of NF-9004 of company 2
# (account 103), each approved, batched and sent: the J and O segments carry
# the bar codes typed. A GPS keyed on the Banco do Brasil tax page of GPS-9005
# (account 100): its N segment carries revenue code, taxpayer, month and
# amounts (positions 111-170).
for entrada in "boleto_itau NF-9003 101 J 18 44" "conta_santander NF-9004 103 O 18 44" \
               "tributo_brasil GPS-9005 100 N 111 60"; do
  read -r script numero conta segmento inicio tamanho <<< "$entrada"
  "$host" --db "$out/erp.db" screen ex_titulo_pagar --modal \
      --script "$root/payables/demo/$script.txt" > "$out/$script.txt"
  titulo=$(grep -o "Current=\"[0-9]* | [0-9]* | [A-Z]* | $numero " "$out/$script.txt" | head -1 | cut -d'|' -f2 | tr -d ' ')
  "$host" --db "$out/erp.db" approve "$titulo" > /dev/null
  lote=$("$host" --db "$out/erp.db" batch --account "$conta" --date "$(dia 3)" "$titulo" | lote_criado)
  arquivo=$("$host" --db "$out/erp.db" remittance "$lote" 2> /dev/null | arquivo_enviado)
  codigo=$(awk -v s="$segmento" -v i="$inicio" -v t="$tamanho" \
      'substr($0, 8, 1) == "3" && substr($0, 14, 1) == s { print substr($0, i, t); exit }' "$arquivo")
  echo "  $out/$script.txt and $arquivo ($segmento segment of title $titulo: $codigo)"
done

fi
if part certificados; then
# Sanitary certificates and transit guides of the observation pieces, on the
# large-form demo loads: Antrevo and Antrevo Para (shipper split onto the
# second printer), Pirendo (billing date of company 2) and the Antrevo guides.
numero=4480
for documento in certificado_sanitario_antrevo certificado_sanitario_antrevo_para guia_transito_antrevo \
                 guia_transito_antrevo_para; do
  numero=$((numero + 1))
  "$host" --db "$out/erp.db" certificate "ex_impressao_$documento" --orders 59101 --set "edCertificado=$numero" \
      --set "Memo1=Carga lacrada na expedição." --set edGrau1=-18 --set edGrau2=C --set CheckBox2=1 \
      --set "edtEmbarcador=TRANSPORTES SERTAO LTDA" --set "edtRemetente=FRIGORIFICO VALE DO SERTAO" \
      > "$out/$documento.txt"
done
"$host" --db "$out/erp.db" certificate ex_impressao_certificado_sanitario_pirendo --orders 59102 \
    --set edCertificado=4485 --set "Memo1=Carga lacrada na expedição." > "$out/certificado_sanitario_pirendo.txt"
echo "  $out/certificado_sanitario_antrevo.txt, _antrevo_para, _pirendo, guia_transito_antrevo.txt, _antrevo_para"

# The export order's invoices, containers and production screens.
# Export order 5311: an air invoice, then a local container with one product, typed on their editors.
"$host" --db "$out/erp.db" screen Ex_F_OrdemVendaExportacao --plugin salesplug --modal \
    --script "$root/exportorders/orders/demo/invoice_container.txt" > "$out/invoice_container.txt"
echo "  $out/invoice_container.txt (an invoice, its container and the container's product, scripted)"
# Orders 541 and 542 of company 54: counter-mark, production release and labels moved between the orders.
"$host" --db "$out/erp.db" screen Ex_F_OrdemVendaExportacao --plugin salesplug --modal \
    --script "$root/exportorders/products/demo/producao_ordem.txt" > "$out/producao_ordem_venda.txt"
echo "  $out/producao_ordem_venda.txt (counter-marks, production release and label transfer, scripted)"
# New export orders of the other types and one without contract (the direct
# export from a proforma is nova_ordem.txt above), saved from the editor.
"$host" --db "$out/erp.db" screen Ex_F_OrdemVendaExportacao --plugin salesplug --modal \
    --script "$root/exportorders/orders/demo/novas_ordens.txt" > "$out/novas_ordens.txt"
echo "  $out/novas_ordens.txt (new orders of types IE, IC, FE and one without contract, scripted)"

# Settlement types: a title paid by a cheque typed into the cheque dialog and
# a bank credit that takes its type's default account and history.
"$host" --db "$out/erp.db" screen Ex_F_Liquidacao_Titulo --script "$root/settlement/demo/tipos_baixa.txt" \
    > "$out/liquidacao_tipos_baixa.txt"
echo "  $out/liquidacao_tipos_baixa.txt (the settlement editor's cheque and bank credit lines, scripted)"

fi
if part boletos; then
# Slips from the receivable list and the credit bureau. The screens open PDFs
# with the desktop's opener: a stand-in of it keeps each one in slips_abertos/.
# The list's "&Boleto" logs a title whose account is not homologated (the
# divergence report follows) and makes another title's slip through the slip
# dialog; "E&xportar" writes titulos_receber.csv; the "Serasa/PEFIN" page of
# title 36005 shows its bureau slip, made on a provisional title.
mkdir -p "$out/desktop" "$out/slips_abertos"
cat > "$out/desktop/xdg-open" <<EOF
#!/bin/sh
n=\$(ls "$out/slips_abertos" | wc -l)
cp -- "\$1" "$out/slips_abertos/\$((n + 1))_\$(basename "\$1")"
EOF
chmod 700 "$out/desktop/xdg-open"
PATH="$out/desktop:$PATH" "$host" --db "$out/erp.db" screen ex_titulo_receber \
    --script "$root/receivables/demo/boletos_lista.txt" > "$out/boletos_lista.txt"
PATH="$out/desktop:$PATH" "$host" --db "$out/erp.db" screen ex_titulo_receber \
    --script "$root/receivables/demo/boleto_serasa.txt" > "$out/boleto_serasa.txt"
echo "  $out/boletos_lista.txt, titulos_receber.csv, boleto_serasa.txt and slips_abertos/ (slips from the list and the bureau)"
fi
# One slip of every bank the slip engine knows, each made from the demo title
# of its bank by the list's "&Boleto" and opened by the desktop: slips_bancos/
# keeps them by bank and title (two parts, side by side in the test run).
# Title 33005's account is near the end of its our-number range: the run's
# warning is closed first.
slips_of_banks() {
mkdir -p "$out/desktop" "$out/slips_bancos"
cat > "$out/desktop/xdg-open" <<EOF
#!/bin/sh
cp -- "\$1" "$out/slips_bancos/aberto.pdf"
EOF
chmod 700 "$out/desktop/xdg-open"
echo "  $out/slips_bancos/ (a slip of each bank, from its demo title):"
for par in "$@"; do
    banco=${par%%:*} titulo=${par##*:}
    if [ "$titulo" = 33005 ]; then
        sed "s/TITULO/$titulo/; s/^click B_Visualiza$/click B_Visualiza\nclose OK/" "$root/slips/scripts/boleto_banco.txt"
    else
        sed "s/TITULO/$titulo/" "$root/slips/scripts/boleto_banco.txt"
    fi > "$out/slips_bancos/script.txt"
    rm -f "$out/slips_bancos/aberto.pdf"
    PATH="$out/desktop:$PATH" "$host" --db "$out/erp.db" screen ex_titulo_receber \
        --script "$out/slips_bancos/script.txt" > "$out/slips_bancos/${banco}_${titulo}.txt"
    mv "$out/slips_bancos/aberto.pdf" "$out/slips_bancos/${banco}_${titulo}.pdf"
    echo "    ${banco}_${titulo}.pdf"
done
rm -f "$out/slips_bancos/script.txt"
}
if part bancos; then
slips_of_banks 001:33001 033:33002 104:33003 237:33004 341:33005 399:33006 741:33007 756:33008 \
               004:9401 021:9402 094:9403 212:9404 224:9405 246:9406
fi
if part bancos_mais; then
slips_of_banks 275:9407 329:9408 347:9409 356:9410 409:9411 422:9412 453:9413 457:9414 479:9415 604:9416 \
               643:9417 653:9418 707:9419 745:9420 748:9421
fi
if part identificacao; then
# Credit identification: the December credits of the BB account; the
# statement's credit identified by a title and a refund, the client's advance
# by a cheque with its interest.
"$host" --db "$out/erp.db" screen Ex_F_Identificacao_Credito --script "$root/settlement/demo/identificacao_credito.txt" \
    > "$out/identificacao_credito.txt"
echo "  $out/identificacao_credito.txt (credit identification: list, editor, title, refund and cheque lines, scripted)"


# Batch cheque printing: the Sicoob account's five cheques, their fronts,
# backs and copies sent to a file standing in for the workstation's printer.
: > "$out/cheques_lote.prn"
KORVA_PRN="$out/cheques_lote.prn" "$host" --db "$out/erp.db" screen ex_impressao_cheque_tirvane --modal \
    --script "$root/payments/batchcheques/demo/impressao_cheque.txt" > "$out/impressao_cheque.txt"
echo "  $out/impressao_cheque.txt, $out/cheques_lote.prn (fronts, backs and copies of five cheques, scripted)"

# Identification by title or cheque, and the settlement's advances and
# payables offset: title NF-7231 paid by part of a deposit and the cheque tab;
# Mercado Bom Preço's advance shown from its settlement, and its open
# payables picked for the offset line.
"$host" --db "$out/erp.db" screen Ex_F_Identificacao_Credito --script "$root/settlement/demo/identificacao_por_titulo.txt" \
    > "$out/identificacao_por_titulo.txt"
echo "  $out/identificacao_por_titulo.txt (identification by title and by cheque, scripted)"
"$host" --db "$out/erp.db" screen Ex_F_Liquidacao_Titulo --script "$root/settlement/demo/adiantamento_compensacao.txt" \
    > "$out/adiantamento_compensacao.txt"
echo "  $out/adiantamento_compensacao.txt (advance credits and payables to offset in a settlement, scripted)"

# Payment sources: the payment dialog over supplier 3's dollar title shows the
# supplier's open credit (a goods return's 100,00) and lists it; the payment
# is cancelled.
"$host" --db "$out/erp.db" screen ex_pagamento_titulo --modal \
    --script "$root/payments/demo/pagamento_alertas.txt" > "$out/pagamento_alertas.txt"
echo "  $out/pagamento_alertas.txt (the payment dialog's credits alert and list, scripted)"

fi
if part cheques; then
# Payment with cheques of third persons: title NF-84101 paid with the
# client's cheques 84001 (found by key) and 84002 (by its bank data); both
# cheques and the title settled, no bank movement.
"$host" --db "$out/erp.db" screen ex_pagamento_titulo --modal \
    --script "$root/payments/demo/cheques_terceiro.txt" > "$out/cheques_terceiro.txt"
echo "  $out/cheques_terceiro.txt (a payment with two received cheques, scripted)"

# Settlement by cancellation of payables: INV-46003 written off on the payment
# screen waits for approval; the request's report (a PDF kept in the database)
# is taken out and read.
"$host" --db "$out/erp.db" screen ex_pagamento_titulo --modal \
    --script "$root/payments/demo/cancelamento_titulo.txt" > "$out/cancelamento_titulo.txt"
rm -f "$out/pedido_cancelamento.pdf"
sqlite3 "$out/erp.db" "SELECT writefile('$out/pedido_cancelamento.pdf', RELATORIO_LIQUIDACAO) FROM \"KORVA_GER.PAGAMENTO_FATURA_WF\"
    WHERE SEQUENCIAL_TITULO_PAGAR = 46003 AND SITUACAO = 'P'" > /dev/null
pdftotext -layout "$out/pedido_cancelamento.pdf" "$out/pedido_cancelamento.txt"
grep -q "Liquidação por Cancelamento - Pagar" "$out/pedido_cancelamento.txt"
echo "  $out/cancelamento_titulo.txt, $out/pedido_cancelamento.pdf (a write-off waiting for approval, scripted)"

# Payments made: the list from four to two days before the demo's day (a cheque of two titles, a
# conciliated debit whose cancellation is refused), one title cancelled out
# of the cheque with its justification, the other reversed, and the undo of
# an earlier reversal on the "Baixas Estornadas" tab.
"$host" --db "$out/erp.db" screen ex_pagamento_titulo --modal \
    --script "$root/payments/demo/pagamentos_efetuados.txt" > "$out/pagamentos_efetuados.txt"
echo "  $out/pagamentos_efetuados.txt (payments made: cancellation, cancelled cheque, reversal and its undo, scripted)"

# Payments made by received cheques and by compensation: NF-84101 (paid above
# with cheques 84001 and 84002) is listed with its cheques and cancelled, the
# cheques open again; João Batista Ferreira's new invoice NF-8650 (400,00) is
# approved and paid by offsetting his receivable R-8301;
# the compensation's detail lists both sides.
"$host" --db "$out/erp.db" approve 8650 > /dev/null
"$host" --db "$out/erp.db" screen ex_pagamento_titulo --modal \
    --script "$root/payments/demo/pagos_cheques_compensacao.txt" > "$out/pagos_cheques_compensacao.txt"
grep -q "Detalhes da Liquidação por Compensação Financeira" "$out/pagos_cheques_compensacao.txt"
echo "  $out/pagos_cheques_compensacao.txt (payments made: received cheques cancelled, a compensation and its detail, scripted)"

fi
if part devolucao; then
# The goods-return wizard, opened as the host's goods-return form opens it
# (korva_devolucao_screen stands in for that form): two boxes of order 40901
# come back, the return is recorded, the order updated and the rebate given
# on the order's open title.
"$bin/korva_devolucao_screen" --db "$out/erp.db" --pedido 40901 --tipo 0 --item 5101:40,2:2 \
    --script "$root/receivables/demo/devolucao_assistente.txt" > "$out/devolucao_assistente.txt"
echo "  $out/devolucao_assistente.txt (the goods-return wizard over a partial return, scripted)"

# The MASTER database: a second copy of the demo database as init made it
# (order 40901 included), attached to the engine as the link MASTER by
# KORVA_DBLINK_MASTER. Order 87501 is written there over the link; the
# shipped-box transfer, opened as the goods-return wizard opens it, moves the
# first box of the returned order 40901 into it: the box gets a new id in
# MASTER and leaves erp.db.
rm -f "$out/master.db" "$out/master.db-wal" "$out/master.db-shm"
cp "$model" "$out/master.db"
KORVA_DBLINK_MASTER="$out/master.db" "$bin/korva_devolucao_screen" --db "$out/erp.db" --pedido 40901 \
    --transferencia 87501 --prepara "$root/receivables/demo/master_pedido.sql" \
    --script "$root/receivables/demo/transferencia_caixas.txt" > "$out/transferencia_caixas.txt"
{
    echo "master.db, the box of order 40901 under order 87501:"
    sqlite3 -header "$out/master.db" "SELECT L.ID_ITEM_PEDIDO_LOTE, L.NUMERO_CAIXA, L.PESO, I.SEQUENCIAL_PEDIDO
        FROM \"KORVA_VEN.ITEM_PEDIDO_LOTE\" L JOIN \"KORVA_VEN.ITEM_PEDIDO\" I ON I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO
        WHERE I.SEQUENCIAL_PEDIDO = 87501"
    echo "erp.db, the boxes still under order 40901:"
    sqlite3 -header "$out/erp.db" "SELECT L.ID_ITEM_PEDIDO_LOTE, L.NUMERO_CAIXA, L.PESO FROM \"KORVA_VEN.ITEM_PEDIDO_LOTE\" L
        JOIN \"KORVA_VEN.ITEM_PEDIDO\" I ON I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO WHERE I.SEQUENCIAL_PEDIDO = 40901"
} > "$out/caixa_master.txt"
grep -q "|0000409010001|20.4|87501" "$out/caixa_master.txt"
cat "$out/caixa_master.txt"
echo "  $out/transferencia_caixas.txt, $out/caixa_master.txt (a box of the returned order moved into the MASTER file, scripted)"

fi
if part caixa; then
# The cashier's day with the cash register, document authentication and
# receipts on. Those settings would change what every other settlement step
# meets, so they are switched on in a copy of the demo database only (the
# sqlite3 tool has none of the engine's functions: the column checks'
# triggers are left off for this one update). The cash-register printer is a
# plain file: the cashier closed and opened for today, title 4000-1 settled
# and stamped, its receipt in the preview, a transfer out of the cashier and
# the closing with the automatic transfer of the rest and both summaries.
cp "$out/erp.db" "$out/caixa.db"
sqlite3 "$out/caixa.db" ".dbconfig enable_trigger off" \
    "UPDATE \"KORVA.CONFIG_KORVA\" SET UTILIZA_CAIXA_FINANCEIRA = 1, AUTENTICA_DOCUMENTO_LIQUIDACAO = 1,
            IMPRIME_RECIBO_RECEBER = 1, LAYOUT_RECIBO = 'LAYOUT_A'" > /dev/null
: > "$out/caixa_autenticacao.prn"
KORVA_PORTA_CAIXA="$out/caixa_autenticacao.prn" "$host" --db "$out/caixa.db" screen Ex_F_Liquidacao_Titulo \
    --script "$root/settlement/demo/caixa_autenticacao.txt" > "$out/caixa_autenticacao.txt"
grep -q "Autenticação de Documento" "$out/caixa_autenticacao.txt"
grep -q "F_LiquidacaoTitulo_ImprimeRecibo" "$out/caixa_autenticacao.txt"
grep -aq '|0040001       \$850,00+' "$out/caixa_autenticacao.prn"
grep -aq "ABERTURA LOCAL DE CAIXA" "$out/caixa_autenticacao.prn"
grep -aq "TRANSFERENCIA DE CAIXA" "$out/caixa_autenticacao.prn"
grep -aq "FECHAMENTO TOTAL DE CAIXA" "$out/caixa_autenticacao.prn"
grep -aq 'SITO EM DINHEIRO  *\$300,00' "$out/caixa_autenticacao.prn"
sqlite3 "$out/caixa.db" "SELECT TIPO || ' ' || VALOR FROM \"KORVA_FIN.CAIXA_FINANCEIRA\"
    WHERE SEQUENCIAL_CONTA_CORRENTE = 100 ORDER BY ID_CAIXA_FINANCEIRA" > "$out/caixa_eventos.txt"
[ "$(tr '\n' ' ' < "$out/caixa_eventos.txt")" = "A 0 F 0 A 0 C 0 + 850 - 300 F 550 " ]
echo "  $out/caixa_autenticacao.txt, $out/caixa_autenticacao.prn, $out/caixa_eventos.txt (the cashier opened, an authenticated settlement and its receipt, a transfer, the closing, scripted)"

fi
if part adiantamento; then
# Payment sources of supplier 8350 (also client 8350): NF-83501 paid by the
# supplier's advance AD-83500, NF-83502 offset against its receivable R-83503;
# no bank movement, both titles settled and the offset's receipt and payment
# linked.
"$host" --db "$out/erp.db" screen ex_pagamento_titulo --modal \
    --script "$root/payments/demo/pagamento_adiantamento.txt" > "$out/pagamento_adiantamento.txt"
echo "  $out/pagamento_adiantamento.txt (a payment by the supplier's advance, scripted)"
"$host" --db "$out/erp.db" screen ex_pagamento_titulo --modal \
    --script "$root/payments/demo/pagamento_encontro_contas.txt" > "$out/pagamento_encontro_contas.txt"
test "$(sqlite3 "$out/erp.db" "SELECT COUNT(*) FROM \"KORVA_FIN.TRANSACAO_RECEBER_PAGAR\" L
    JOIN \"KORVA_FIN.RECEBIMENTO_FATURA\" R ON R.SEQUENCIAL_RECEBIMENTO_FATURA = L.SEQUENCIAL_RECEBIMENTO_FATURA
    JOIN \"KORVA_FIN.PAGAMENTO_FATURA\" P ON P.ID_PAGAMENTO_FATURA = L.ID_PAGAMENTO_FATURA
    WHERE R.SEQUENCIAL_TITULO_RECEBER = 83503 AND P.SEQUENCIAL_TITULO_PAGAR = 83502")" = 1
echo "  $out/pagamento_encontro_contas.txt (a payment by an offset against the supplier's receivable, scripted)"

fi
# The main roads walked as a user walks them, each screen opened as the host
# opens it (no company chosen by the scripts: erphost's session gives it),
# each road on its own copy of the demo as it was made, on its day (two
# parts, side by side in the test run).
roads="$root/host/roads"
road_db() { cp "$model" "$out/roads.db"; rm -f "$out/roads.db-wal" "$out/roads.db-shm"; }
if part roads; then
# Receivables: a title typed as the list opens; the late title 3990-2 settled
# with its interest and discount changed, then (on a fresh copy) in part.
road_db
"$host" --db "$out/roads.db" screen ex_titulo_receber --script "$roads/titulo_receber_novo.txt" > "$out/road_titulo_receber.txt"
"$host" --db "$out/roads.db" screen Ex_F_Liquidacao_Titulo --script "$roads/liquidacao_modifica.txt" \
    > "$out/road_liquidacao_modifica.txt"
road_db
"$host" --db "$out/roads.db" screen Ex_F_Liquidacao_Titulo --script "$roads/liquidacao_parcial.txt" \
    > "$out/road_liquidacao_parcial.txt"
echo "  $out/road_titulo_receber.txt, road_liquidacao_modifica.txt, road_liquidacao_parcial.txt (the receivable road)"
# Receipts: title 9101 typed as the list opens, received on the receipt screen
# in cash, by bank credit and by cheque; its history then shows each receipt.
road_db
"$host" --db "$out/roads.db" screen ex_titulo_receber --script "$roads/titulo_receber_historico_novo.txt" > /dev/null
for forma in dinheiro banco cheque; do
    "$host" --db "$out/roads.db" receipt --script "$roads/recebimento_$forma.txt" > "$out/road_recebimento_$forma.txt"
done
"$host" --db "$out/roads.db" screen ex_titulo_receber --script "$roads/titulo_receber_historico.txt" \
    > "$out/road_recebimento_historico.txt"
echo "  $out/road_recebimento_dinheiro.txt, _banco.txt, _cheque.txt, _historico.txt (the receipt screen road)"
rm -f "$out/roads.db" "$out/roads.db-wal" "$out/roads.db-shm"
fi
if part roads_pagar; then
# Payables: NF-9002 typed with its Itaú modality, approved, batched and sent;
# on a fresh copy the same title paid in part twice by cheque.
road_db
"$host" --db "$out/roads.db" screen ex_titulo_pagar --modal --script "$roads/titulo_pagar_modalidade.txt" \
    > "$out/road_titulo_pagar.txt"
titulo=$(grep -o 'Current="[0-9]* | [0-9]* | [A-Z]* | NF-9002 ' "$out/road_titulo_pagar.txt" | head -1 | cut -d'|' -f2 | tr -d ' ')
cp "$out/roads.db" "$out/roads_pagar.db"
"$host" --db "$out/roads.db" approve "$titulo" > /dev/null
lote=$("$host" --db "$out/roads.db" batch --account 101 --date "$(dia 3)" "$titulo" | lote_criado)
# (the demo's remittances of the day took the first names: this one goes as ROAD<batch>.REM)
echo "  $("$host" --db "$out/roads.db" remittance "$lote" --as "ROAD$lote.REM") (the payable road: title $titulo typed, batch $lote sent)"
mv "$out/roads_pagar.db" "$out/roads.db"; rm -f "$out/roads.db-wal" "$out/roads.db-shm"
"$host" --db "$out/roads.db" approve "$titulo" > /dev/null
for n in 1 2; do
  KORVA_CHEQUE_DRIVER_LOG="$out/road_cheque.log" "$host" --db "$out/roads.db" screen ex_pagamento_titulo --modal \
      --script "$roads/pagamento_parcial_$n.txt" > "$out/road_pagamento_parcial_$n.txt"
done
echo "  $out/road_pagamento_parcial_1.txt and _2.txt (title $titulo paid in part twice)"
# Payments: NF-46001 paid by two own cheques of at most 1.000,00.
road_db
sqlite3 "$out/roads.db" ".dbconfig enable_trigger off" "UPDATE \"KORVA_FIN.PARAMETROS\" SET LIQUIDA_VARIOS_CHEQUES = 1" > /dev/null
KORVA_CHEQUE_DRIVER_LOG="$out/road_cheque.log" "$host" --db "$out/roads.db" screen ex_pagamento_titulo --modal \
    --script "$roads/pagamento_cheques.txt" > "$out/road_pagamento_cheques.txt"
echo "  $out/road_pagamento_cheques.txt (a payment split into two own cheques)"
# Export orders: a new order's invoice and container.
road_db
XDG_CONFIG_HOME="$out/config" "$host" --db "$out/roads.db" screen Ex_F_OrdemVendaExportacao --plugin salesplug --modal \
    --script "$roads/ordem_venda_nova.txt" > "$out/road_ordem_venda.txt"
echo "  $out/road_ordem_venda.txt (a new export order, its invoice and container)"
rm -f "$out/roads.db" "$out/roads.db-wal" "$out/roads.db-shm"
fi
if part sessao; then
# The payable-title list as erphost serve's worker runs it for a browser tab
# (user DEMO of company 1): a command a line in, the screen's whole state as a
# JSON line out after each; the preview's PDF lands in the worker's folder.
mkdir -p "$out/sessao"
printf 'click B_Print\nclose OK\nclose OK\n' | (cd "$out/sessao" && "$host" --db "$out/erp.db" screen ex_titulo_pagar \
    --session --user DEMO --company 1 > "$out/sessao/estados.jsonl" 2> "$out/sessao/erros.txt")
test -s "$out/sessao/preview-1.pdf"
echo "  $out/sessao/estados.jsonl and preview-1.pdf (the payable list driven as a browser tab: states and preview)"
echo "  scripts/serve.sh serves every screen to a browser (log in as DEMO, password demo, company 1 or 2)"
fi
if part telas; then
# The main editors as erphost serve draws them in headless Chromium, each
# field with its label; their screenshots stay in $out/telas/screenshots.
if [[ -x /usr/bin/chromedriver ]] && /usr/bin/python3 -c "import selenium" 2> /dev/null; then
  rm -rf "$out/telas"
  KORVA_DEMO_MODEL="$model" /usr/bin/python3 "$root/host/tests/browser/serve_test.py" "$bin" "$out/telas" \
      test_11_every_field_of_the_payable_editor_has_its_label test_12_every_field_of_the_receivable_editor_has_its_label \
      test_13_every_field_of_the_modality_editor_has_its_label \
      test_14_every_field_of_the_export_order_editor_has_its_label \
      test_15_the_receipt_and_credit_screens_label_their_filters \
      test_22_the_host_routines_list_what_they_work_on > "$out/telas.txt" 2>&1
  echo "  $out/telas/screenshots (the main editors in a browser, each field with its label; the approval"
  echo "  list of the host's routines and a return file read)"
else
  echo "  (no headless Chromium here: the editors' screenshots were not taken)"
fi
fi
