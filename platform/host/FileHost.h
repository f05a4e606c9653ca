/*
 * Compile-time numbers that select a host file's row in the key table: definizioneFile() takes one
 * and returns the file's key definitions, or null when no row has it. Each value here must
 * therefore equal the numero of its row.
 */
#pragma once
// The host files by number, under the names their open-failure messages give them.
#include <cstdint>

namespace cellarix::host::file {

// Zero is a real file, so it can't stand for "none"; a negative number finds no definition.
inline constexpr int16_t ANAGRA = 0;
inline constexpr int16_t ANGART = 1;
inline constexpr int16_t ANGBAK = 2;
inline constexpr int16_t CLIFOR = 3;
inline constexpr int16_t CONART = 4;
inline constexpr int16_t CONBAK = 5;
inline constexpr int16_t MOVMAG = 8;
inline constexpr int16_t CAUCON = 10;
inline constexpr int16_t PRIMANOTA = 11;
inline constexpr int16_t PROVVIGIONI = 13;
inline constexpr int16_t TABAZI = 14;
inline constexpr int16_t TABCOM = 15;
inline constexpr int16_t TBOLLE = 16;
inline constexpr int16_t TFATTU = 17;
inline constexpr int16_t STOMAG = 22;
inline constexpr int16_t ORDINI = 23;
inline constexpr int16_t DIBA = 26;
inline constexpr int16_t ANAGRAFE_LISTINI = 28;
inline constexpr int16_t LISTINI = 29;
inline constexpr int16_t NAZIONI = 33;
inline constexpr int16_t SEDI_DIVERSE = 42;
inline constexpr int16_t CODAGG = 51;
inline constexpr int16_t UPREZZI = 54;
inline constexpr int16_t TPAGAME = 55;
// Its row in the key table has an empty name, as has 63's.
inline constexpr int16_t FILE62 = 62;
inline constexpr int16_t CONTRATTI = 63;
// The look-up by number covers 0 to 255: a file numbered 256 would get null even with a row.
inline constexpr int16_t GRPCLFR = 64;

}  // namespace cellarix::host::file
