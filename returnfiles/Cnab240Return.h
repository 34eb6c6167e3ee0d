#pragma once
// The CNAB 240 return family: one reader, and per bank a description of what
// differs (header and mode, segments, positions, item key, classification).
#include <string>
#include <vector>

#include "returnfiles/ReturnQueries.h"
#include "returnfiles/ReturnScreen.h"

struct FieldSpan {
    int first = 0;
    int last = 0;
    bool Present() const { return first > 0; }
};

struct Cnab240Segment {
    char code = ' ';
    FieldSpan item, name, bank, agency, agencyDigit, account, accountDigit;
    FieldSpan docAmount, paidAmount, dueDate, payDate;
    // How CAMPO_TOTAL is formed: the account form, bank "/" name, or the
    // account form (with branch and account read) only for one bank's bar codes.
    enum class Total { Account, BankName, AccountForBank } total = Total::Account;
    int accountBank = 0;
};

enum class Cnab240Kind { Generic, Real, Itau, Santander, Hsbc };
// How the payer's document-number field becomes the item's key.
enum class ItemKey {
    Digits,        // its digits; none means no look-up
    DigitsNumber,  // the number its digits form, 0 when none
    Whole,         // the trimmed field converted as a whole
};
enum class J52Rule { BlankAt15And52, Only52 };

struct Cnab240Member {
    const char* name;
    Cnab240Kind kind;
    std::string bank;               // expected bank of the file, empty for any
    ItemKey key;
    J52Rule j52;
    bool setsAgendamento;
    std::string itemSql;
    std::string transferSql;
    std::vector<Cnab240Segment> segments;
};

void ProcessarRetornoCnab240Member(ReturnScreen& tela, const Cnab240Member& member);

// The generic layout's segments, which the bank members start from.
std::vector<Cnab240Segment> GenericCnab240Segments();
Cnab240Segment& SegmentOf(std::vector<Cnab240Segment>& segments, char code);
