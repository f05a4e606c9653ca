// The template variables: each numbered field of a print module, read from the document's header,
// its parties, the company, the movement and article of a row or the body rows, and laid out by the
// field's options.
#include "VELMPDOC/Documenti.h"

#include "VELMPDOC/DocumentiComuni.h"
#include "shared/codec/Cp1252.h"
#include "shared/text/VbText.h"

#include <algorithm>
#include <cmath>

namespace cellarix::velmpdoc {

namespace {

// Blanks for a field the record image does not reach.
constexpr char kBianchi[] = "                                                                ";

// Bytes of a record image by offset, as Testo reads them.
QByteArrayView testoB(const QByteArray& img, int offset, int larghezza)
{
    // An offset past the image yields blanks of the full width, while an image that ends inside
    // the field yields only the bytes it has, so a view can be shorter than asked. With an image
    // of 50 bytes, offset 47 and width 35 give 3 bytes; offset 60 gives 35 blanks.
    if (offset >= img.size()) {
        if (larghezza <= int(sizeof kBianchi) - 1)
            return QByteArrayView(kBianchi, larghezza);
        // Wider requests share one block made once, so the view stays valid after the return; the
        // width is cut at 4096.
        static const QByteArray molti(4096, ' ');
        return QByteArrayView(molti.constData(), std::min(larghezza, int(molti.size())));
    }
    // This is a view into the record, not a copy: it must be taken after the read that fills the
    // image and used before the next one.
    return QByteArrayView(img.constData() + offset, std::min<qsizetype>(larghezza, img.size() - offset));
}

// The text as Windows-1252 bytes into b: plain ASCII, as most are, without the encoder.
QByteArrayView daTesto(const QString& t, QByteArray& b)
{
    // The view returned points into b, so it holds only until b is written again. Each field is
    // computed into the same room, which is why a value has to be laid out before another is made.
    const qsizetype n = t.size();
    const QChar* c = t.constData();
    b.resize(n);
    char* p = b.data();
    for (qsizetype i = 0; i < n; ++i) {
        if (c[i].unicode() >= 0x80) {
            // One character outside ASCII hands the whole text to the encoder, which replaces what
            // was copied so far; p is not used after this.
            b = cp1252::encode(t);
            return b;
        }
        p[i] = char(c[i].unicode());
    }
    return b;
}

// A number as CStr writes it, into b as bytes: no text of its own.
QByteArrayView cstr(double v, QByteArray& b)
{
    // StrBytes lays the number out with a decimal point and possible blanks; the blanks are
    // skipped at both ends before the sign is looked at.
    char t[32];
    qsizetype n = vb::StrBytes(v, t);
    const char* p = t;
    while (n > 0 && *p == ' ') {
        ++p;
        --n;
    }
    while (n > 0 && p[n - 1] == ' ')
        --n;
    // One byte more than the digits leaves room for the zero that may be put in; the size is set
    // right after the loop.
    b.resize(n + 1);
    char* q = b.data();
    const bool negativo = n > 0 && p[0] == '-';
    // A bare decimal comma gets its zero, after the minus when there is one.
    const bool zero = n > qsizetype(negativo) && p[negativo] == '.';
    // For "-.5", i = 0 copies the minus, i = 1 writes the zero and then the comma, and the result
    // is "-0,5". ".5" gets its zero at i = 0 and becomes "0,5".
    qsizetype k = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (zero && i == qsizetype(negativo))
            q[k++] = '0';
        q[k++] = p[i] == '.' ? ',' : p[i];
    }
    b.resize(k);
    return b;
}

// The rest of x from pos, as a byte array's mid gives it.
QByteArrayView da(QByteArrayView x, qsizetype pos)
{
    // sliced must not be asked for a position past the end, so a value already used up gives an
    // empty view.
    if (pos > x.size())
        return {};
    return pos <= 0 ? x : x.sliced(pos);
}

}  // namespace

// Keeps the last two codes worked out, so fields that switch between two parties do not repeat the
// work. The reference is to the member's own slot and changes content at the next code not found
// here, so callers pass it on at once.
const QString& Documenti::seiCifreDi(const QString& codice)
{
    for (const SeiCifre& c : seiCifre_)
        if (!c.cifre.isNull() && codice == c.codice)
            return c.cifre;
    // The older one gives way.
    seiCifre_[1] = std::move(seiCifre_[0]);
    // The new entry goes in only after the older one has moved to slot 1; the other way round both
    // slots would hold the same code. A hit in slot 1 does not move it forward.
    seiCifre_[0] = {codice, seiCifre(codice)};
    return seiCifre_[0].cifre;
}

// Appends one field to out. It works in three stages: the checks and reads that fill the record
// images, the switch that picks the value s and its mode, then the prefix and the layout by
// formatta. c is a copy, so its width and options can be changed freely here; st belongs to the
// line and carries over to the next field.
void Documenti::SostituisceVariabile(CampoV c, StatoRiga& st, int16_t RigadaStampare, QByteArray& out)
{
    const bool bolla = m.TipoDoc == 0;
    const QByteArray& t = testata();
    // Each field of the header when a variable prints from it: a line asks for one or two.
    const auto campo = [&t](int offset, int larghezza) {
        return [&t, offset, larghezza] { return Testo(t, offset, larghezza); };
    };
    // The header names the party's type only for a delivery note; for other documents it is fixed
    // at "C".
    const auto tipoClFo = [&] { return bolla ? Testo(t, 15, 1) : QStringLiteral("C"); };
    const auto valuta = campo(49, 2), pagamento = campo(60, 3), banca = campo(63, 5), agenzia = campo(68, 5),
               secondo = campo(73, 6), zona = campo(81, 2), sottozona = campo(83, 3);
    // The same datum lies at different offsets in the two header layouts, so bolla chooses the
    // offset here and in the cases below.
    const auto trasportatore = campo(bolla ? 166 : 96, 6);
    const auto sedeDiv = campo(bolla ? 200 : 36, 6), sedeA = campo(bolla ? 206 : 42, 6);
    const int var = c.var;
    // The movement's article when a variable prints it: the row checks below write another only
    // for variables that do not.
    const auto codArtMov = [this] { return testoB(RecMovmag, 10, 13); };
    QByteArrayView s;
    int16_t modo = 0;
    // Computed texts are laid into the room kept for them: no array is made per field.
    QByteArray& valore = valore_;
    const auto testo = [&](const QString& x) { return daTesto(x, valore); };
    const auto cstr = [&](double x) { return velmpdoc::cstr(x, valore); };

    const auto formatta = [&](QByteArrayView v, int16_t mod) {
        // A field with Okv set prints one part of a longer value. VarPre is the variable being
        // split, TotCar the bytes already printed and Nparte the last part done. A 40-byte value
        // in parts of 25 and 15 prints bytes 0-24, then the second field starts at 25.
        if (c.Okv != 0) {
            if (st.VarPre == 0) {
                st.VarPre = c.var;
                st.TotCar = c.Ncv;
                st.Nparte = c.Okv;
            } else if (c.var == st.VarPre && c.Okv > st.Nparte) {
                // When this part reaches the end of the value (25 + 15 >= 40), the split is closed
                // and the next part of any variable begins again from the first byte. The test
                // must use TotCar before it grows.
                if (st.TotCar + c.Ncv >= v.size())
                    st.VarPre = 0;
                v = da(v, st.TotCar);
                st.TotCar = int16_t(st.TotCar + c.Ncv);
            } else {
                // Another variable, or a part number that does not rise, starts a new split from
                // the beginning of the value.
                st.VarPre = c.var;
                st.TotCar = c.Ncv;
                st.Nparte = c.Okv;
            }
        }
        bool decimali = c.conDecimali, migl = c.SepMiglia;
        // With '#' a zero is printed as blanks. An empty value counts as "0" first, so it takes
        // the same path.
        if (c.SopprZero == '#') {
            if (v.isEmpty())
                v = "0";
            // A value that rounds to zero at the field's decimals is the column's zero too.
            // The signs go, not the minus of an exponent ("1E-300"): that is the number's own.
            QString t = cp1252::decode(v).trimmed();
            // Going backwards keeps the positions still to visit valid when a character is
            // removed.
            for (qsizetype k = t.size() - 1; k >= 0; --k)
                if (t[k] == u'-' && (k == 0 || (t[k - 1] != u'E' && t[k - 1] != u'e')))
                    t.remove(k, 1);
            const double x = std::fabs(NumeroVirgola(t));
            // The value is rounded as it would be printed and searched for a digit other than
            // zero: 0.004 with two decimals gives "0.00" and is blanked, 0.006 gives "0.01" and
            // stays.
            const QByteArray arrotondato = QByteArray::number(x, 'f', std::max<int>(c.Decimali, 0));
            const bool zero = decimali ? std::none_of(arrotondato.begin(), arrotondato.end(),
                                                      [](char k) { return k >= '1' && k <= '9'; })
                                       : TroppoPiccolo(SenzaBianchiVista(v), 0);
            if (x == 0 || zero) {
                // Grouping, decimals and mode are all cleared together, otherwise the steps below
                // would format the empty value again as a number.
                v = {};
                decimali = false;
                migl = false;
                mod = 0;  // a blanked zero stays blank
            }
        }
        // The field's options override the mode asked by the variable. Decimals are tested last,
        // so a field with both ends in mode 2 with grouping still on; modes 3 and 4 survive only
        // when neither is set.
        int16_t raggruppa = 0;
        if (migl) {
            mod = 1;
            raggruppa = 1;
        }
        if (decimali)
            mod = 2;
        if (mod != 0) {
            // The result goes into a buffer apart from valore_, since v may still be a view into
            // valore_ while it is being read.
            FormattaDatoIn(v, mod, c.Ncv, decimali ? c.Decimali : int16_t(0), raggruppa, c.segno, formattato_);
            v = formattato_;
        }
        // A width below zero keeps the whole text, as a text's left and right do.
        const qsizetype w = c.Ncv;
        // Left layout keeps the first w bytes and fills on the right; "ABC" in 5 with '*' gives
        // "ABC**", in 2 gives "AB".
        const auto sinistra = [&](QByteArrayView x) {
            if (w >= 0 && x.size() >= w) {
                out.append(x.first(w));
            } else {
                out.append(x);
                if (w >= 0)
                    out.append(w - x.size(), c.CarRiempi);
            }
        };
        // Right layout keeps the last w bytes, so a number too wide for its field loses its
        // leading digits: "12345" in 3 gives "345".
        const auto destra = [&](QByteArrayView x) {
            if (w >= 0 && x.size() >= w) {
                out.append(x.last(w));
            } else {
                if (w >= 0)
                    out.append(w - x.size(), c.CarRiempi);
                out.append(x);
            }
        };
        // Trailing blanks of the record go before aligning; otherwise a right-aligned text would
        // stop short of the edge and the fill character would not follow the text. Leading blanks
        // stay.
        const auto senzaCoda = [](QByteArrayView x) {
            while (x.endsWith(' '))
                x.chop(1);
            return x;
        };
        // An alignment set on the field wins over the mode. Without one, plain text goes left and
        // mode 1 goes right, while the other modes are appended just as FormattaDatoIn laid them
        // out, as it already had the width.
        if (c.Allinea == 'L')
            return sinistra(senzaCoda(v));
        if (c.Allinea == 'R')
            return destra(senzaCoda(v));
        if (mod == 0)
            return sinistra(v);
        if (mod == 1)
            return destra(SenzaBianchiVista(v));
        out.append(v);
    };
    // Blanks of the field's width: the numeric options have no number to act on.
    const auto bianchi = [&] {
        // With '#' still on, the empty value would be turned into "0", and with decimals or
        // grouping it would be formatted. The call to formatta remains so that a split field still
        // moves the line's state.
        c.SepMiglia = false;
        c.conDecimali = false;
        c.SopprZero = 0;
        formatta({}, 0);
    };

    // Row checks.
    if (var == 212 || var == 213 || (var >= 237 && var <= 261)) {
        if ((m.tstampa == 0 || m.tstampa == 1) && RigadaStampare > 0 && RigadaStampare <= 100)
            ScriviTesto(RecMovmag, 10, 13, RigheCorpo[size_t(RigadaStampare)].CodArt);
        if (!LeggiArticolo(Testo(RecMovmag, 10, 13)))
            return bianchi();
    }
    if (var >= 800 && var <= 820 && RigadaStampare == 0)
        return bianchi();
    // Reads before the variable.
    if ((var >= 107 && var <= 114) || var == 141 || (var >= 189 && var <= 196) || var == 295 || var == 296 ||
        (var >= 531 && var <= 536)) {
        const QString codice = var >= 531 ? trasportatore() : var == 141 ? secondo() : m.Cod_Cli;
        anagrafica(seiCifreDi(codice));
    }
    if (var >= 116 && var <= 120) {
        // A blank or zero seat code means no seat, and returning here keeps the previous contents
        // of RecSede from being printed.
        if (vb::ValOZero(sedeA()) == 0)
            return bianchi();
        LeggiSediClFo(seiCifreDi(m.Cod_Cli), QStringLiteral("A"), sedeA());
    }
    if (var >= 126 && var <= 130) {
        if (vb::ValOZero(sedeDiv()) == 0)
            return bianchi();
        // Seats of type "D" are read into the same RecSede as those of type "A", so 116 and 126
        // can share a case.
        LeggiSediClFo(seiCifreDi(m.Cod_Cli), QStringLiteral("D"), sedeDiv());
    }
    if (var >= 181 && var <= 188)
        LeggiCliFor(seiCifreDi(m.Cod_Cli), tipoClFo());
    // For these movement values the party's own setting decides: a "1" at offset 148 of its record
    // leaves the field blank.
    if (var == 218 || var == 219 || var == 226 || var == 228 || var == 230 || var == 234) {
        LeggiCliFor(seiCifreDi(m.Cod_Cli), tipoClFo());
        if (Testo(RecClifor, 148, 1) == QLatin1String("1"))
            return bianchi();
    }
    const auto codIva = [this] { return Testo(RecMovmag, 252, 3); };
    if (var == 230 || var == 231 || var == 235) {
        if (vb::ValOZero(codIva()) == 0)
            return bianchi();
        // The key is the last two digits: "810" gives "10", and a short "7" becomes "007" and then
        // "07". The first digit is no part of the key; cases 228 to 231 test it on its own.
        LeggiRecTIva((QStringLiteral("00") + codIva().trimmed()).right(2));
    }
    // When the condition fails, Nflag decides between leaving no trace in the line and keeping the
    // field's width with blanks.
    const auto condizionato = [&](bool si, const QString& x, int16_t mod) {
        if (si)
            return formatta(testo(x), mod);
        if (!st.Nflag)
            bianchi();
    };

    // A number here marks a variable that can carry the line's constant text in front; it is
    // compared with st.Flag after the switch.
    int prefisso = 0;
    // The reference is formed for every variable, rows or not, so the row is held within 0 and 100
    // to stay inside the array.
    const RigaCorpo& rc = RigheCorpo[size_t(std::clamp<int>(RigadaStampare, 0, 100))];
    const QByteArray& a = RecAnagra;
    const QByteArray& art = RecAngart;
    const QByteArray& mv = RecMovmag;
    // Cases that give s and modo go on to the common layout at the end; those that return have
    // already laid out their field or left it out.
    switch (var) {
    case 103: s = testo(m.NumeroBolla); break;
    case 104: s = testo(m.AlfaBolla); prefisso = 1; break;
    case 105: s = testo(m.Data_Bolla); break;
    // Going through a number drops the leading zeros: "000123" prints as "123", on the right
    // because of mode 1.
    case 106: s = cstr(vb::ValOZero(m.Cod_Cli)); modo = 1; break;
    case 107: s = testoB(a, 7, 40); break;
    case 108: s = testoB(a, 47, 35); break;
    case 109: s = testoB(a, 109, 5); break;
    case 110: s = testoB(a, 82, 25); break;
    case 111: s = testoB(a, 107, 2); prefisso = 2; break;
    case 112: s = testoB(a, 130, 16); break;
    case 115: s = testoB(t, bolla ? 206 : 42, 6); break;
    case 116: case 126: s = testoB(RecSede, 14, 40); break;
    case 117: case 127: s = testoB(RecSede, 54, 35); break;
    case 118: case 128: s = testoB(RecSede, 116, 5); break;
    case 119: case 129: s = testoB(RecSede, 89, 25); break;
    case 120: s = testoB(RecSede, 114, 2); prefisso = 12; break;
    case 130: s = testoB(RecSede, 114, 2); prefisso = 3; break;
    case 125: s = testoB(t, bolla ? 200 : 36, 6); break;
    case 135: s = testoB(t, 60, 3); break;
    // Here and in the cases like it the read comes before the view, since the view must point at
    // the record just read.
    case 136: LeggiPagamento(pagamento()); s = testoB(RecTPagame, 4, 30); break;
    case 140: s = cstr(vb::ValOZero(secondo())); modo = 1; break;
    case 141: s = testoB(a, 7, 40); break;
    case 145: s = testoB(t, 63, 5); break;
    // The bank alone is read with the agency key "00000"; case 148 reads with the real agency and
    // prints the same place of the record.
    case 146: LeggiRecBanche(banca(), QStringLiteral("00000")); s = testoB(RecBanca, 14, 15); break;
    case 147: s = testoB(t, 68, 5); break;
    case 148: LeggiRecBanche(banca(), agenzia()); s = testoB(RecBanca, 14, 15); break;
    case 150: s = testoB(t, 49, 2); break;
    case 151: LeggiRecValute(valuta()); s = testoB(RecValuta, 14, 30); break;
    case 152: LeggiRecValute(valuta()); s = testoB(RecValuta, 44, 5); break;
    case 170: s = testoB(t, 81, 2); break;
    // Three blanks as sub-zone select the record of the zone itself; case 173 passes the real
    // sub-zone.
    case 171: LeggiRecZone(zona(), spazi(3)); s = testoB(RecZona, 14, 20); break;
    case 172: s = testoB(t, 83, 3); break;
    case 173: LeggiRecZone(zona(), sottozona()); s = testoB(RecZona, 14, 20); break;
    case 181: s = testoB(RecClifor, 160, 20); break;
    case 182: s = testoB(RecClifor, 180, 20); break;
    case 183: s = cstr(Doppio(RecClifor, 200)); break;
    case 184: s = cstr(Doppio(RecClifor, 208)); break;
    case 185: s = testoB(RecClifor, 216, 1); break;
    case 188: s = testoB(RecClifor, 219, 1); break;
    case 189: s = testoB(a, 255, 20); break;
    case 190: s = testoB(a, 275, 20); break;
    case 191: s = cstr(Doppio(a, 296)); break;
    case 192: s = cstr(Doppio(a, 304)); break;
    // Four one-byte fields side by side: 193 reads offset 312 and 196 reads 315.
    case 193: case 194: case 195: case 196: s = testoB(a, 312 + (var - 193), 1); break;
    case 295: case 296: {
        QString paese = Testo(a, 357, 3);
        LeggiRecNazio(paese);
        s = var == 295 ? testoB(RecNazione, 24, 3) : testoB(RecNazione, 4, 20);
        break;
    }
    case 280: s = testoB(azienda[0], 15, 40); break;
    case 281: s = testoB(azienda[1], 83, 25); break;
    case 282: s = testoB(azienda[1], 108, 5); break;
    case 283: s = testoB(azienda[1], 113, 25); break;
    case 284: s = testoB(azienda[1], 138, 2); prefisso = 30; break;
    case 285: s = testoB(azienda[1], 140, 4); break;
    case 286: s = testoB(azienda[1], 144, 8); break;
    case 287: s = testoB(azienda[2], 116, 16); break;
    case 288: s = testoB(azienda[2], 132, 16); break;
    case 289: s = testoB(azienda[3], 114, 11); break;
    case 290: s = testoB(azienda[3], 125, 7); break;
    case 291: s = testoB(azienda[3], 132, 7); break;
    case 292: s = testoB(azienda[3], 139, 7); break;
    case 293: case 294: {
        QString paese = Testo(azienda[2], 198, 3);
        LeggiRecNazio(paese);
        s = var == 293 ? testoB(RecNazione, 24, 3) : testoB(RecNazione, 4, 20);
        break;
    }
    case 501: s = testoB(RecDeposito, 15, 20); break;
    case 502: s = testoB(RecDeposito, 35, 35); break;
    case 503: s = testoB(RecDeposito, 97, 5); break;
    case 504: s = testoB(RecDeposito, 70, 25); break;
    case 505: s = testoB(RecDeposito, 95, 2); break;
    // The first argument picks the kind of code, and 506, 521, 522 and 523 all fill the same
    // RecVettore. The last one read is what 526 and 527 find there.
    case 506: leggiSped('2', testoB(t, bolla ? 158 : 88, 2)); s = testoB(RecVettore, 14, 20); break;
    case 520: s = cstr(Intero(t, bolla ? 188 : 116)); break;
    case 521: leggiSped('1', testoB(t, bolla ? 162 : 92, 2)); s = testoB(RecVettore, 14, 20); break;
    case 522: leggiSped('3', testoB(t, bolla ? 164 : 94, 2)); s = testoB(RecVettore, 14, 20); break;
    case 523:
        // This return comes before the read, so RecVettore keeps what an earlier field put in it.
        if (m.tstampa == 3 && codiceSpeciale(codArtMov(), kDC))
            return bianchi();
        leggiSped('0', testoB(t, bolla ? 160 : 90, 2));
        s = testoB(RecVettore, 14, 20);
        break;
    case 524: s = testo(CStrSingolo(Singolo(t, bolla ? 180 : 108))); break;
    case 525: s = testo(CStrSingolo(Singolo(t, bolla ? 184 : 112))); break;
    case 526: case 527: {
        // No read is made here: the type comes from the RecVettore left by an earlier field, so
        // the order of the fields in the module matters. Flag 10 prints only for type 2, flag 11
        // only for the other types, and with other flags the field prints for any type.
        const int tipoSped = int(vb::ValOZero(Testo(RecVettore, 34, 1)));
        const bool si = st.Flag == 10 ? tipoSped == 2 : st.Flag == 11 ? tipoSped != 2 : true;
        if (!si)
            return bianchi();
        if (var == 526)
            return formatta(valore.setNum(Lungo(t, bolla ? 192 : 828)), 3);
        const QByteArrayView ora = testoB(t, bolla ? 196 : 832, 4);
        valore.truncate(0);
        // "1530" becomes "15.30". The digits are a view into the header, so emptying valore does
        // not touch them.
        valore.append(ora.first(std::min<qsizetype>(2, ora.size())));
        valore.append('.');
        valore.append(ora.last(std::min<qsizetype>(2, ora.size())));
        return formatta(valore, 0);
    }
    case 530: s = cstr(vb::ValOZero(trasportatore())); modo = 1; break;
    case 531: s = testoB(a, 7, 40); break;
    case 532: s = testoB(a, 47, 35); break;
    case 533: s = testoB(a, 109, 5); break;
    case 534: s = testoB(a, 82, 25); break;
    case 535: s = testoB(a, 107, 2); prefisso = 7; break;
    case 536: s = testoB(a, 130, 16); break;
    // Movement and article.
    case 211: {
        if (codiceSpeciale(codArtMov(), kDCMF))
            return bianchi();
        s = codArtMov();
        // The code fills 13 bytes in the movement; its trailing blanks go even when the field asks
        // for no alignment.
        while (s.endsWith(' '))
            s.chop(1);
        break;
    }
    case 212: s = testoB(art, 14, 30); break;
    case 213: s = testoB(art, 44, 30); break;
    case 214: s = testoB(mv, 147, 30); break;
    case 215: s = testoB(mv, 177, 30); break;
    case 216: s = testoB(mv, 207, 2); break;
    case 217:
        if (codiceSpeciale(codArtMov(), kDCF))
            return bianchi();
        s = cstr(Doppio(mv, 216));
        modo = 1;
        break;
    case 218: s = cstr(Doppio(mv, 224)); modo = 1; break;
    case 219: s = testo(CStrSingolo(Singolo(mv, 232))); modo = 1; break;
    case 226: s = testo(CStrSingolo(Singolo(mv, 236))); modo = 1; break;
    // Printed only under flag 14 and for a code whose first digit is 0; 231 takes the opposite
    // case under flag 13, so one of the two can fill the column.
    case 228: case 230: return condizionato(st.Flag == 14 && codIva().startsWith(QLatin1Char('0')), CStr(Doppio(mv, 240)), 1);
    case 231: {
        QString parola;
        // The first digit 8 is told apart by the byte at 57 of the record read above: "0" gives
        // Omaggi, "1" Promozioni, another value an empty text. A first digit 9 needs no further
        // look, and other digits leave the word empty.
        if (codIva().startsWith(QLatin1Char('8')))
            parola = Testo(RecCodIva, 57, 1) == QLatin1String("0")   ? QStringLiteral("Omaggi")
                     : Testo(RecCodIva, 57, 1) == QLatin1String("1") ? QStringLiteral("Promozioni")
                                                                      : QString();
        else if (codIva().startsWith(QLatin1Char('9')))
            parola = QStringLiteral("Omaggi+Iva");
        if (!(st.Flag == 13 && !codIva().startsWith(QLatin1Char('0'))))
            return st.Nflag ? void() : bianchi();
        return formatta(testo(parola), 0);
    }
    case 234: s = testo(codIva().right(2)); break;
    case 235: s = cstr(Doppio(RecCodIva, 32)); modo = 1; break;
    // A zero prints as nothing here, whatever the field's own zero option says, unless '#' is on,
    // which blanks it as well.
    case 236: s = Intero(mv, 256) == 0 ? QByteArrayView() : cstr(Intero(mv, 256)); break;
    case 237: s = testoB(art, 332, 30); break;
    case 238: s = testoB(art, 362, 30); break;
    case 239: s = testoB(art, 392, 15); break;
    case 240: s = testoB(art, 407, 15); break;
    case 241: s = testoB(art, 422, 4); break;
    case 242: s = testoB(art, 426, 4); break;
    case 243: s = testoB(art, 430, 1); break;
    case 244: s = testoB(art, 431, 1); break;
    case 245: s = cstr(Doppio(art, 432)); modo = 1; break;
    case 246: s = cstr(Doppio(art, 440)); modo = 1; break;
    case 247: s = cstr(Doppio(art, 448)); modo = 1; break;
    case 248:
        // Padded to eight digits on the left: 5031998 becomes "05031998", so that mode 4 always
        // finds the digits in the same places.
        valore = (QByteArrayLiteral("00000000") + QByteArray::number(Lungo(art, 456))).right(8);
        s = valore;
        modo = 4;
        break;
    case 249: s = cstr(Intero(art, 460)); modo = 1; break;
    case 250: s = cstr(Intero(art, 462)); modo = 1; break;
    case 255: s = testoB(art, 464, 8); break;
    case 256: s = testoB(art, 472, 2); break;
    case 257: s = testoB(art, 474, 3); break;
    case 258: s = cstr(Doppio(art, 480)); modo = 1; break;
    case 261: s = testoB(art, 119, 13); break;
    // Body rows.
    case 800: s = testo(rc.CodArt); break;
    case 801: s = testo(rc.CodNomenclatura); break;
    case 802: s = testo(rc.DescrRiga1); break;
    case 803: s = testo(rc.DescrRiga2); break;
    case 804: s = testo(rc.DescrNomencl1); break;
    case 805: s = testo(rc.DescrNomencl2); break;
    case 806: s = testo(rc.UnMisRiga); break;
    case 807: s = testo(rc.UnMisSecondaria); break;
    case 808: s = cstr(rc.Quantita); modo = 1; break;
    case 809: s = cstr(rc.Colli); modo = 1; break;
    case 810: s = cstr(rc.PezziPerCollo); modo = 1; break;
    case 811: s = cstr(rc.QtaSecondaria); modo = 1; break;
    case 812: s = testo(CStrSingolo(rc.PesoNetto)); modo = 1; break;
    case 813: s = testo(CStrSingolo(rc.PesoLordo)); modo = 1; break;
    case 814: s = cstr(rc.GradoAlcolico); modo = 1; break;
    case 815: s = cstr(rc.Moltiplicatore); modo = 1; break;
    case 816: s = testo(rc.Colore); break;
    // Invoice fields, transport data, words.
    case 821: s = testo(m.NumeroFattura); break;
    case 822: s = testo(m.AlfaFattura); break;
    // A date box left empty still holds its slashes; trimmed, they are "/  /", and the field is
    // then printed as empty.
    case 823: s = m.DataFattura.trimmed() == QLatin1String("/  /") ? QByteArrayView() : testo(m.DataFattura); break;
    case 839:
        s = DatiTrasporto[15].trimmed() == QLatin1String("/  /") ? QByteArrayView() : testo(DatiTrasporto[15]);
        break;
    case 851:
        if (codiceSpeciale(codArtMov(), kDCF))
            s = {};
        else
            s = testo(NumeroInLettere(Doppio(mv, 216)));
        break;
    default:
        // Variable 824 + k prints slot k of DatiTrasporto: 824 to 838 are slots 0 to 14, 840 to
        // 846 slots 16 to 22, 847 to 850 slots 23 to 26. Slot 15 has its own case for the empty
        // date. A number that matches nothing leaves s empty and still takes up its width.
        if (var >= 824 && var <= 838)
            s = testo(DatiTrasporto[size_t(var - 824)]);
        else if (var >= 840 && var <= 846)
            s = testo(DatiTrasporto[size_t(var - 824)]);
        else if (var >= 847 && var <= 850)
            s = codiceSpeciale(codArtMov(), kDC) ? QByteArrayView() : testo(DatiTrasporto[size_t(var - 824)]);
        break;
    }
    if (prefisso != 0) {
        // The field grows by the length of the constant so that the value keeps its own width:
        // with "(" in front, "TO" in 2 becomes "(TO" in 3. Variable 284 grows by 2 whatever the
        // constant.
        const int cresce = var == 284 ? 2 : int(st.CostPostFlag.size());
        if (st.Flag == prefisso && !SenzaBianchiVista(s).isEmpty()) {
            prefissato_.truncate(0);
            prefissato_.append(st.CostPostFlag);
            prefissato_.append(s);
            s = prefissato_;
            // Tells the rest of the line that the constant of this flag has been printed.
            st.OkStCost = st.Flag;
            c.Ncv = int16_t(c.Ncv + cresce);
        } else if (st.Nflag) {
            return;
        } else {
            // With no value or another flag the constant is not printed, but the width grows all
            // the same, so what follows stays in its column.
            s = {};
            c.Ncv = int16_t(c.Ncv + cresce);
        }
        if (var == 284) {
            // Laid out for what it leaves in the line's state only.
            const qsizetype prima = out.size();
            formatta(s, modo);
            // What was appended is cut off again, then the value without the constant is laid out
            // below. The width added above stays in c, so a field of 2 is laid out over 4.
            out.truncate(prima);
            s = testoB(azienda[1], 138, 2);
        }
    }
    formatta(s, modo);
}

}  // namespace cellarix::velmpdoc
