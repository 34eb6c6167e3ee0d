/*
 * Describes Banco Real's files to the shared CNAB 240 reader: the generic segments, with only
 * segment A's amounts and payment date moved.
 */
#include "returnfiles/U_ProcessarRetornoREAL.h"

#include "returnfiles/HostReturnScreen.h"

#include "returnfiles/Cnab240Return.h"

namespace {
Cnab240Member RealMember() {
    auto segments = GenericCnab240Segments();
    Cnab240Segment& a = SegmentOf(segments, 'A');
    // Document and paid amount are read from the same 15 positions, so this segment cannot show a
    // difference between them.
    a.docAmount = a.paidAmount = {120, 134};
    a.payDate = {94, 101};  // the bank echoes the scheduled date as the payment date
    return {"Real", Cnab240Kind::Real, "356", ItemKey::Whole, J52Rule::Only52, false,
            ItemQuery("/*PRG #7967*/"), TransferQuery("/*PRG #7967*/"), segments};
}
}  // namespace

void ProcessarRetornoReal(ReturnScreen& tela) {
    static const Cnab240Member member = RealMember();
    ProcessarRetornoCnab240Member(tela, member);
}

void ProcessarRetornoReal(hostscreens::TF_Processar_Retorno& tela) {
    ProcessarRetornoNaTela(tela, static_cast<ReturnRoutine>(&ProcessarRetornoReal));
}
