#pragma once
// The category and bottle-format tables of a register, rebuilt from the article master before each
// run: categories are pseudo-articles of goods group "TV" and subgroup "CAT" (wine) or "CAO" (oil),
// formats those of subgroup "FRM", each with its capacity in litres. Positions are 1-based.
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdint>
#include <functional>

namespace cellarix::rec {
class Record;
}

namespace cellarix::registri {

struct OpzioniTabelle {
    // Subgroup of the categories to load; empty: the register keeps no category table.
    QString sottogruppoCat = QStringLiteral("CAT");
    int16_t NCatVin = 900;
    int16_t NFormati = 200;
    // The format of exactly 100 litres goes last, once (the bottling register: it has no column).
    bool formato100InFondo = false;
    // When set, the rate of each category added (the intra-community print's price-list rate).
    std::function<double(const QString& codCat)> accisa;
    // When set, the 30-character description of each category added in place of its first description
    // line (the excise register's: the second line, or "Vino Tranquillo" when it is blank).
    std::function<QString(const rec::Record& categoria)> descrizioneCat;
    // The box shown when the category table is full.
    QString categoriePiene = QStringLiteral("Raggiunto il numero massimo delle Categorie Gestibili");
    // Called for each format added in article order, not for the 100-litre one set aside.
    std::function<void(const rec::Record& formato)> formatoAggiunto;
};

class TabelleRegistro {
public:
    QStringList CatVin;         // 13-character code + 30-character description
    QList<double> AccisaCatVin; // parallel to CatVin
    QStringList CodFormati;
    QList<float> CapFormati;
    bool EsisteF100 = false;

    int16_t PCatVin() const { return int16_t(CatVin.size()); }
    int16_t PFormati() const { return int16_t(CodFormati.size()); }

    void svuota();

    // Reads the article master (file 1) in key order. A full table beeps, shows "Raggiunto il numero
    // massimo delle Categorie Gestibili" / "... dei Formati Gestibili" (titled titolo) and ends the
    // loading; a format of capacity 0 is reported and still added. Only group "TV" exactly counts;
    // subgroups are compared in upper case.
    void InitCatForTap(qintptr h, const OpzioniTabelle& opzioni, const QString& titolo);

    // The category's 30-character description followed by its position as Str writes it (" 12"); ""
    // when the code (13 characters, compared exactly) is not in the table.
    QString CercaCatVino(const QString& codCat) const;
    // The position of the first format of exactly that capacity; 0 when none.
    int16_t CercaFormato(float capacita) const;
};

// The position from character 31 of a CercaCatVino result; 0 for "".
int16_t PosizioneCategoria(const QString& risultato);

// What a register does when a movement's non-zero capacity has no format.
enum class FormatoSconosciuto {
    Domanda,  // beep; Yes/No "Attenzione!": No stops the scan (the trade and excise registers)
    Avviso,   // beep; information box titled with the caption (the bottling register)
};
// Tells the user; false when the scan is to stop (a No to the question).
bool SegnalaFormatoSconosciuto(FormatoSconosciuto modo, const QString& codArt, const QString& titolo);

}  // namespace cellarix::registri
