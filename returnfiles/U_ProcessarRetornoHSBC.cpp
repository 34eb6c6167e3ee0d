/*
 * Describes HSBC's files to the shared CNAB 240 reader, which does the reading, and keeps that
 * description from the first call on.
 */
#include "returnfiles/U_ProcessarRetornoHSBC.h"

#include "returnfiles/HostReturnScreen.h"

#include "returnfiles/Cnab240Return.h"

namespace {
Cnab240Member HsbcMember() {
    auto generic = GenericCnab240Segments();
    // A copy, so the changes below do not reach `generic`.
    Cnab240Segment a = SegmentOf(generic, 'A');
    a.item = {74, 89};
    a.agencyDigit = {};
    // HSBC amounts are read from position 122: integer digits, then cents.
    a.docAmount = a.paidAmount = {122, 134};
    a.payDate = {94, 101};
    Cnab240Segment j = SegmentOf(generic, 'J');
    j.docAmount = j.paidAmount = {155, 167};
    // Only the two changed copies go into the list; the other generic segments are left out of
    // this layout.
    return {"HSBC", Cnab240Kind::Hsbc, "399", ItemKey::Whole, J52Rule::Only52, false,
            ItemQuery("/*PRG# 7328*/"), TransferQuery("/*PRG# 7328*/"), {a, j}};
}
}  // namespace

void ProcessarRetornoHSBC(ReturnScreen& tela) {
    static const Cnab240Member member = HsbcMember();
    ProcessarRetornoCnab240Member(tela, member);
}

void ProcessarRetornoHSBC(hostscreens::TF_Processar_Retorno& tela) {
    ProcessarRetornoNaTela(tela, static_cast<ReturnRoutine>(&ProcessarRetornoHSBC));
}
