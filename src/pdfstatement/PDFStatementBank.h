#pragma once
// The issuers the recogniser tells apart, as the value of BankCode (PDFStatementParser.h).
// The table of keyword tests that gives them is in PDFStatementBank.cpp; a few layout
// rules of the recogniser apply to one issuer or another. An issuer is named after the
// keyword that finds it, or after the web address or telephone number its statements
// print.

enum TBankCode : int {
  bcUnknown = 0,
  bcRbc = 1,
  bcTdBank = 2,
  bcTdCanada = 3,  // also its Emerald card
  bcHsbc = 4,
  bcCapitalOne = 5,
  bcChase = 6,
  bcNab = 7,
  bcTdByTelephone = 8,
  bcWsb = 9,
  bcAmericanExpress = 10,
  bcNcb = 11,
  bcEcu = 12,
  bcBbt = 13,
  bcUbank = 14,
  bcRbcCard = 15,
  bcKeyBank = 16,
  bcBankOfAmerica = 17,
  bcSunwest = 18,
  bcCitizens = 19,
  bcFnb = 20,
  bcPnc = 21,
  bcSmile = 22,
  bcSantander = 23,
  bcAAdvantage = 24,
  bcAllied = 25,
  bcBmo = 26,
  bcAbsa = 27,
  // 28 is never given.
  bcDiscover = 29,
  bcBmoHarris = 30,
  bcBarclays = 31,
  bcTrueEarnings = 32,
  bcOakval = 33,
  bcGuilford = 34,
};

// While the issuer found is below this (none, or one whose card programme or sister bank
// may still be named), the first page goes on looking for it.
inline constexpr int kBankStillOpen = bcTdCanada;
