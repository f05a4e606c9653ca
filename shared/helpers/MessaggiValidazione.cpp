/*
 * Holds the fixed texts for the outcome of movement checks and joins those whose flag is set into
 * one message. CaricaMessaggiValidazione must run first on each object, because the array starts
 * with empty strings and a set flag would then add just " .". A text's position in the array is
 * the position of its flag in the outcome string, so the order of the tables below is part of the
 * contract with whoever builds that string.
 */
#include "shared/helpers/MessaggiValidazione.h"

namespace cellarix {

// Fills the array from three tables in sequence: 20 rule texts at 0-19, 12 missing-code texts at
// 20-31 and 9 notices at 32-40. An entry inserted in one table moves the index of each text after
// it.
void MessaggiValidazione::CaricaMessaggiValidazione()
{
    // Adjacent literals with no comma between them form one entry, as in the registration date
    // text at index 11. A comma added or lost there shifts the later indexes.
    static const char* const fissi[] = {
        " Il Codice Deposito deve appartenere all'insieme (0-999) ",
        " Il Codice Articolo deve essere Alfanumerico e diverso da Spazio ",
        " Il Codice Causale deve essere un intero positivo",
        " La Data Documento deve avere il formato AAAAMMGG ",
        " Il Numero Documento deve essere un intero positivo ",
        " La Quantità Movimentata deve essere un intero positivo ",
        " Il Valore Movimentato deve essere un intero positivo ",
        " La Data Documento deve avere il formato AAAAMMGG (Caus.Mag.Richiamata)",
        " Il Numero Documento deve essere un intero positivo (Caus.Mag.Richiamata)",
        " La Quantità Movimentata deve essere un intero positivo (Caus.Mag.Richiamata)",
        " Il Valore Movimentato deve essere un intero positivo (Caus.Mag.Richiamata)",
        " La Data di Registrazione deve avere il formato AAAAMMGG ed essere maggiore della data ultima "
        "stampa schede articoli ",
        " Il Deposito Controparte deve appartenere all'insieme ( SPAZIO,0-999) ",
        " L'indicatore Cli/For deve appartenere all'insieme (1,2,3) ",
        " Se il Codice Deposito è un Raggruppamento Clienti allora il Codice Cli/For deve essere Intero e "
        "Positivo ",
        " Se il Codice Deposito è un Raggruppamento Fornitori allora il Codice Cli/For deve essere Intero e "
        "Positivo ",
        " Se il Deposito Controparte è un Raggruppamento Clienti allora il Codice Cli/For deve essere Intero "
        "e Positivo e IndClFo = 1 e Se il Deposito Controparte è un Raggruppamento Fornitori allora il "
        "Codice Cli/For deve essere Intero e Positivo e IndClFo = 2",
        " Se il Deposito Controparte è SPAZIO e TabCom(RecCaum.Controp)=1 allora il Codice Cli/For deve "
        "essere Intero e Positivo e IndClFo = 1",
        " Se il Deposito Controparte è SPAZIO e TabCom(RecCaum.Controp)=2 allora il Codice Cli/For deve "
        "essere Intero e Positivo e IndClFo = 2",
        " Il Codice Deposito è diverso dal Deposito Controparte ",
    };
    // Codes missing from a host file: item and archive.
    static const char* const mancanti[][2] = {
        {" Deposito/raggruppamento di partenza ", " TABAZI(Anadepo) "},
        {" Cli/For del Dep./Ragg. CodDep. ", " ANAGRA-CLIFOR "},
        {" Articolo ", " ANGART "},
        {" Causale di Magazzino ", " TABCOM(caumag) "},
        {" Causale di Magazzino Richiamata ", " TABCOM(caumag) "},
        {" Deposito Controparte ", " TABAZI(anadepo) "},
        {" Cli/For Controparte ", " ANAGRA-CLIFOR "},
        {" Agente ", " ANAGRA-TABAZI(agenti) "},
        {" Zona ", " TABCOM(naz-zone)  "},
        {" Sottozona ", " TABCOM(naz-zone) "},
        {" Iva ", " TABCOM(tabiva) "},
        {" Contropartita ricavo ", " PCONCAU(piacon)"},
    };
    // These report a default that was applied rather than a refused value.
    static const char* const avvisi[] = {
        " Se CodDep è un Deposito allora codclfo = 0 ",
        " Se DepContr è un Deposito allora codclfo = 0 e indclfo = 3",
        " Se DatReg = SPAZIO allora datreg=datdoc",
        " UnMis è stato settato di default a N",
        " Moltip è stato settato di default a 1",
        " Se tipodoc diverso da (B,b,F) allora tipodoc=SPAZIO",
        " Se stornocau diverso da (1,2) alora stornocau=1",
        " Se CODIVA(0) diverso da 0,8,9,1 allora cpodiva(0) = 0",
        " Desart è stato settato di default a Articolo Importato",
    };

    // One index runs on through the three loops, so their order fixes the numbering.
    int n = 0;
    for (const char* t : fissi)
        testi_[n++] = QString::fromUtf8(t);
    // The pieces carry their own blanks: the pair for index 22 gives " Non esiste il Codice
    // Articolo  Nell'Archivio  ANGART ".
    for (const auto& m : mancanti)
        testi_[n++] = QStringLiteral(" Non esiste il Codice ") + QString::fromUtf8(m[0]) +
                      QStringLiteral(" Nell'Archivio ") + QString::fromUtf8(m[1]);
    for (const char* t : avvisi)
        testi_[n++] = QString::fromUtf8(t);
    // Here n is 20 + 12 + 9 = 41, the last slot. A further text in a table needs a larger
    // kNumeroTesti, or this writes past the array.
    testi_[n] = QString();  // 41
}

// Both ends of the range are included. With da 0, a 3 and esiti "0101", texts 1 and 3 are joined,
// each followed by " .".
QString MessaggiValidazione::ComponiMessaggiValidazione(int32_t da, int16_t a, const QString& esiti) const
{
    QString risultato;
    // A negative da starts at 0, and an esiti shorter than the range counts as not set for the
    // missing characters.
    for (int32_t n = qMax(da, 0); n <= a && n < kNumeroTesti; ++n)
        if (n < esiti.size() && esiti[n] == QLatin1Char('1'))
            risultato += testi_[n] + QStringLiteral(" .");
    return risultato;
}

}  // namespace cellarix
