"""The documents: the delivery notes and invoices with their print modules, the document-entry
add-on's causals, the exported documents, and what the office programs read on every document
(units, packages, transport data, shipping tables, number counters)."""

import calendar
import math
from collections import defaultdict

from base import DATA, r2
from cellar import CELLAR_PARAMETERS
from company import TOWN, flags
from records import make, patch


# ---------------------------------------------------------------------------
# Document-entry add-on (VELMADOC): delivery-note causals whose input type opens
# each row dialog (byte 38 "1" a delivery note, byte 51 the input type), and the
# company's must table "VE___VDR.TXT" (degree, density, Brix) of the cellar dialog.
# ---------------------------------------------------------------------------
ADDON_CAUSALS = [
    ("400", "DDT cartoni e pezzi", "0"),
    ("401", "DDT quantita e colli", "1"),
    ("402", "DDT operaz. cantina", "2"),
    ("403", "DDT a misura", "3"),
    ("404", "DDT a misura volume", "4"),
    ("405", "DDT colli su riga 2", "5"),
]
MUST_TABLE = "VE___VDR.TXT"


def document_entry_addon(files, dest):
    for code, descr, kind in ADDON_CAUSALS:
        files["tabcom"].append(make("RecCaum", dict(
            CodTabella="CM ", CodCaum=code, CodiceTabResto="", DescrCausale=descr,
            FlagProgressivi=flags((7, 10)), SegnoCausale="2"),
            {38: "1", 42: "1", 51: kind}))
    lines = ["[VALORI DENSIMETRICI E RIFRATTOMETRICI DEI MOSTI]",
             "Grado Uva  Zuccheri   Massa Vol. Brix"]
    for tenth in range(80, 161, 5):
        degree = tenth / 10
        density = 1 + degree * 0.0078
        brix = degree * 1.69
        lines.append(f"{degree:10.2f}".replace(".", ",") + f"{degree * 17:12.1f}".replace(".", ",")
                     + f"{density:10.4f}".replace(".", ",") + " " + f"{brix:10.2f}".replace(".", ","))
    (dest / MUST_TABLE).write_bytes(("\r\n".join(lines) + "\r\n").encode("cp1252"))


# ---------------------------------------------------------------------------
# Delivery-note printing (VELMPDOC): the headers of the last delivery notes of
# bottled wine, two of them accompanying invoices of VAT register 01; the print
# modules of the company's "D_IMG" folder and its section file "VE___TNC.TXT"
# ---------------------------------------------------------------------------
def delivery_note_records(files):
    wines = {r["CodArt"] for r in files["angart"] if r.get("CodCategoria", "").startswith("CAT")}
    docs = defaultdict(list)
    for m in files["movmag"]:
        if m.get("TipoDocOrig") == "B":
            docs[(m["DataDocOrig"], m["NumDocOrig"])].append(m)
    # documents of sales alone, rows 000 up without a gap, at least one a wine
    chosen = [k for k, rows in sorted(docs.items())
              if all(r["CodCausale"] == "050" and r["StornoMov"] == "0" for r in rows)
              and sorted(int(r["RigaDocOrig"]) for r in rows) == list(range(len(rows)))
              and any(r["CodArt"] in wines for r in rows)][-5:]
    payment = payment_terms(files)
    for n, key in enumerate(chosen):
        rows = docs[key]
        date, number = key
        customer = "%06d" % rows[0]["CodClFo"]
        if n < 3:
            files["tbolle"].append(make("RecTBolle", dict(
                DepBol="000", SerieBol="B", NumBol=number, ClienteBol=customer, CausaleBol="050",
                DataBol=int(date), DepDocBol="000"), {15: "C", 48: "I", 60: payment[customer]}))
            continue
        for r in rows:
            r["DepDocOrig"], r["SerieDocOrig"] = "101", "F"
        files["tfattu"].append(make("RecTFattu", dict(
            RegIvaFat="1", SerieFat="B", NumFat=number, DataFat=int(date), CausaleFat="050",
            ClienteFat=customer, DepDocFat="000", PagamentoFat=payment[customer]), {2: "01", 48: "I"}))


def payment_terms(files):
    """Each customer's payment code, which his documents carry."""
    return {r["CodClienteAna"]: r.get("CodPagamento", "") for r in files["clifor"] if r["TipoClFo"] == "C"}


# The normal font puts 78 columns on an A4 sheet, the compressed one 135: no module line is wider.
PRINT_MODULES = {
    "BO___000.IMG": [
        "\xaeS;NO\xaf",
        "\xaeV280;40\xaf            DOCUMENTO DI TRASPORTO",
        "\xaeV281;25\xaf \xaeV282;5\xaf \xaeV283;25\xaf \xaeV284;2\xaf",
        "P.IVA \xaeV288;16\xaf  C.F. \xaeV287;16\xaf",
        "D.D.T. N. \xaeV103;R6\xaf\xaeV0;/\xaf\xaeF1\xaf\xaeV104;1\xaf del \xaeV105;10\xaf                Pagina\xaeP\xaf",
        "Destinatario: \xaeV107;40\xaf  Cod. cliente: \xaeV106;6\xaf",
        "              \xaeV108;35\xaf",
        "              \xaeV109;5\xaf \xaeV110;25\xaf\xaeV0;(\xaf\xaeF2\xaf\xaeV111;2\xaf\xaeV0;)\xaf",
        "              P.IVA \xaeV112;16\xaf",
        "Luogo di destinazione: \xaeV126;40\xaf",
        "                       \xaeV127;35\xaf",
        "Causale del trasporto: \xaeV523;20\xaf  Porto: \xaeV522;20\xaf",
        "Pagamento: \xaeV136;30\xaf Deposito: \xaeV501;20\xaf",
        "----------------------------------------------------------------------------",
        "Articolo      Descrizione                    UM    Quantita' Colli",
        "----------------------------------------------------------------------------",
        "\xaeC20;1\xaf",
        "\xaeV211;13\xaf \xaeV214;30\xaf \xaeV216;2\xaf \xaeV217;12;.,2\xaf \xaeV236;R5\xaf",
        "----------------------------------------------------------------------------",
        "\xaeF98\xaf                                                     segue ...",
        "Aspetto dei beni: \xaeV521;20\xaf  N. colli: \xaeV520;R5\xaf  Peso kg: \xaeV524;R8\xaf",
        "Trasporto a cura del: \xaeV506;20\xaf",
        "Inizio trasporto: \xaeV526;10\xaf ore \xaeV527;5\xaf  Vettore: \xaeV531;25\xaf",
        "",
        "Firma del conducente ______________  Firma del destinatario ______________",
    ],
    "BODAA000.IMG": [
        "\xaeS;CO\xaf",
        "DOCUMENTO AMMINISTRATIVO DI ACCOMPAGNAMENTO                          Pagina\xaeP\xaf",
        "1 Speditore: \xaeV280;40\xaf  P.IVA \xaeV288;16\xaf",
        "             \xaeV281;25\xaf \xaeV282;5\xaf \xaeV283;25\xaf",
        "             Codice accisa deposito: \xaeV289;11\xaf",
        "3 Riferimento: \xaeV103;R6\xaf\xaeV0;/\xaf\xaeF1\xaf\xaeV104;1\xaf del \xaeV105;10\xaf",
        "7 Destinatario: \xaeV824;40\xaf",
        "                Codice accisa: \xaeV181;20\xaf  Riferimento: \xaeV182;20\xaf",
        "                \xaeV825;35\xaf",
        "                \xaeV826;40\xaf  P.IVA \xaeV112;16\xaf",
        "  Luogo di consegna: \xaeV827;40\xaf \xaeV828;35\xaf",
        "8 Autorita' competente: \xaeV829;40\xaf",
        "                        \xaeV830;40\xaf",
        "9 Trasportatore: \xaeV831;40\xaf",
        "10 Garanzia: \xaeV834;40\xaf",
        "11 Altri dati: \xaeV835;40\xaf",
        "----------------------------------------------------------------------------------------",
        "Codice NC Designazione                    Litri         Colli  Peso netto  Peso lordo Grado",
        "----------------------------------------------------------------------------------------",
        "\xaeC12;2\xaf",
        "\xaeV801;8\xaf  \xaeV804;30\xaf \xaeV811;12;.,2\xaf \xaeV809;6\xaf \xaeV812;11;.,2\xaf \xaeV813;11;.,2\xaf \xaeV814;5;,1\xaf",
        "          \xaeV805;30\xaf  \xaeV816;9\xaf",
        "----------------------------------------------------------------------------------------",
        "\xaeF98\xaf                                                                        segue ...",
        "Numero colli: \xaeV520;R6\xaf   Peso lordo kg: \xaeV524;R9\xaf",
        "14 Rappresentante: \xaeV836;40\xaf",
        "15 Luogo di spedizione: \xaeV837;25\xaf  16 Data: \xaeV839;10\xaf  17 Durata: \xaeV838;20\xaf",
    ],
    "BOETI000.IMG": [
        "Mittente: \xaeV280;40\xaf",
        "          \xaeV281;25\xaf \xaeV282;5\xaf \xaeV283;25\xaf \xaeV284;2\xaf",
        "\xaeV107;40\xaf",
        "\xaeV108;35\xaf",
        "\xaeV109;5\xaf \xaeV110;25\xaf\xaeV0;(\xaf\xaeF2\xaf\xaeV111;2\xaf\xaeV0;)\xaf",
        "Bolla \xaeV103;R6\xaf del \xaeV105;10\xaf",
        "\xaeC2;2\xaf",
        "\xaeV800;13\xaf \xaeV802;30\xaf",
        "Colli:\xaeV809;3\xaf",
        "",
    ],
}

SECTION_FILE = [
    "[AUTORITA' COMPETENTE DEL LUOGO DI SPEDIZIONE]",
    "Ufficio delle Dogane di Siena",
    "Via Fiorentina 60 - 53100 Siena",
    "[GARANZIA]",
    "Esonero dalla garanzia",
    "[ALTRI DATI RELATIVI AL TRASPORTO]",
    "Trasporto in cartoni su bancale",
    "[RAPPRESENTANTE]",
    "",
    "[DURATA DEL VIAGGIO]",
    "1 giorno",
    "[INDICAZIONI RELATIVE AL TRASPORTO(DOCO)]",
    "Autocarro",
    "",
    TOWN,
    "[INDICAZIONI COMPLEMENTARI(DOCO)]",
    "",
    "",
    "[NOME DEL FIRMATARIO(DOCO)]",
    "",
    "[TABELLA ZONE VITICOLE(DOCO)]",
    "C I",
    "C II",
    "C III",
    "[TABELLA DEGLI ARTICOLI CON NOMENCLATURA COMBINATA GESTITI DALLA AZIENDA]",
    "|NOMENCL.|1^ RIGA DESCRIZIONE NOMENCLAT.|2^ RIGA DESCRIZIONE NOMENCLAT.|",
] + [f"|{code:8}|{first:30}|{second:30}|" for code, first, second in (
    ("22041000", "Vini spumanti", ""),
    ("22042100", "Vini in recipienti", "di capacita' fino a 2 l"),
    ("15092000", "Olio extravergine di oliva", ""))]


def write_print_modules(dest):
    """The print modules (D_IMG) and the section file, Windows-1252 text with CR LF."""
    folder = dest / "D_IMG"
    folder.mkdir(exist_ok=True)
    for name, lines in PRINT_MODULES.items():
        (folder / name).write_bytes("".join(l + "\r\n" for l in lines).encode("cp1252"))
    (dest / "VE___TNC.TXT").write_bytes("".join(l + "\r\n" for l in SECTION_FILE).encode("cp1252"))

# Document export (VELMEXPO): the first sales documents of 2026 in deposit "000"
# become three immediate invoices (register "01") and three delivery notes with
# their headers; their rows are numbered from "000", as the export reads them.
# The dealers are in VE__BREM.TXT (written beside the records, copied by
# scripts/demo into the archive folder); two agents' commissions accrue.
# ---------------------------------------------------------------------------
EXPORT_INVOICES = 3
EXPORT_NOTES = 3


def export_documents(files):
    docs = defaultdict(list)
    for m in files["movmag"]:
        if (m["CodCausale"] == "050" and m["CodDep"] == "000" and m["StornoMov"] == "0"
                and m["DataDocOrig"] >= "20260101"):
            docs[(m["DataDocOrig"], m["TipoDocOrig"], m["NumDocOrig"])].append(m)
    # documents whose rows are all of the same customer, without a reversal among them
    chosen = [k for k in sorted(docs) if len({m["CodClFo"] for m in docs[k]}) == 1]
    chosen = chosen[:EXPORT_INVOICES + EXPORT_NOTES]
    clifor = {r["CodClienteAna"]: r for r in files["clifor"] if r["TipoClFo"] == "C"}
    tfattu, tbolle = files["tfattu"], files["tbolle"]
    for i, key in enumerate(chosen):
        rows = sorted(docs[key], key=lambda m: m["RigaDocOrig"])
        for n, m in enumerate(rows):
            m["RigaDocOrig"] = f"{n:03d}"
        date, series, number = key
        customer = f"{rows[0]['CodClFo']:06d}"
        total = r2(sum(m["ValoreMov"] for m in rows))
        if i < EXPORT_INVOICES:
            for m in rows:
                m.update(DepDocOrig="101", TipoDocOrig=" ", SerieDocOrig="F")
            vat = r2(total * 0.22)
            tfattu.append(make("RecTFattu", dict(
                RegIvaFat="1", SerieFat=" ", NumFat=number, TipoDocFat="0", DataFat=int(date),
                CausaleFat="050", DepDocFat="000", ClienteFat=customer,
                PagamentoFat=clifor[customer].get("CodPagamento", ""), ZonaFat=clifor[customer].get("ZonaCli", ""),
                CodIvaFat=[22, 0, 0, 0, 0], ImponibileFat=[total, 0, 0, 0, 0], ImpostaFat=[vat, 0, 0, 0, 0],
                TotaleA=r2(total + vat), TotaleB=vat, TotaleC=total)))
        else:
            tbolle.append(make("RecTBolle", dict(
                DepBol="000", SerieBol=series, NumBol=number, TipoDocBol=" ", ClienteBol=customer,
                DepDocBol="000", CausaleBol="050", DataBol=int(date)),
                {15: "C", 60: clifor[customer].get("CodPagamento", "")}))
    provv = files["provvigioni"]
    for agent, customer, date, number, amount, rates in (
            ("000901", "000002", "20260115", "000101", 1200.0, (("20260215", 36.0, "1"), ("20260315", 36.0, "0"))),
            ("000902", "000003", "20260120", "000102", 800.0, (("20260220", 24.0, "1"),))):
        base = dict(AgenteProvv=agent, DataDocProvv=date, SerieDocProvv=" ", NumDocProvv=number)
        provv.append(make("RecProvvT", dict(TipoRecProvv="T", ClienteProvv=customer, ImportoDoc=amount, **base)))
        for n, (due, commission, accrued) in enumerate(rates, 1):
            provv.append(make("RecProvvG", dict(TipoRecProvv="G", RigaProvv=f"{n:02d}", DataMaturazione=due,
                                                Provvigione=commission, FlagMaturazione=accrued, **base)))


# ---------------------------------------------------------------------------
# The large-retail dealer GDO01 (VE__BREM.TXT) invoices its points of sale at the end of the month:
# each one's delivery notes of its last month with notes become a deferred invoice, whose rows
# follow a description row "Da D.D.T. n. NNNN del GG/MM/AA" per note, as the export reads them.
# ---------------------------------------------------------------------------
DEFERRED_DEALER = "GDO01"


def dealer_parameters(dealer):
    """A dealer's section of VE__BREM.TXT: its points of sale (host customers) and the prefix of the
    description rows that refer to a delivery note."""
    section, customers, reference = None, [], ""
    for line in (DATA / "VE__BREM.TXT").read_text(encoding="cp1252").splitlines():
        if line.startswith("["):
            section = line.strip("[] ").rsplit(" ", 1)[-1]
        elif section == dealer and line.startswith("Cliente_Num_"):
            customers.append(int(line.split("=", 1)[1].split("|")[0]))
        elif section == dealer and line.startswith("Rif_BollaVastro="):
            reference = line.split("=", 1)[1]
    return customers, reference


def deferred_invoices(files):
    used = {(t["DataBol"], t["NumBol"]) for t in files["tbolle"]}
    notes = defaultdict(list)
    for m in files["movmag"]:
        if m.get("TipoDocOrig") == "B" and m.get("DepDocOrig") == "000":
            notes[(m["DataDocOrig"], m["NumDocOrig"])].append(m)
    payment = payment_terms(files)
    customers, note_reference = dealer_parameters(DEFERRED_DEALER)
    invoices = []
    for customer in customers:
        # the sales rows go to the invoice; the empties rows stay with their note
        own = sorted(k for k, rows in notes.items()
                     if (int(k[0]), k[1]) not in used and any(r["CodCausale"] == "050" for r in rows)
                     and all(r["StornoMov"] == "0" and r.get("CodClFo") == customer for r in rows))
        month = own[-1][0][:6]
        last_day = calendar.monthrange(int(month[:4]), int(month[4:]))[1]
        invoices.append((f"{month}{last_day:02d}", customer, [k for k in own if k[0][:6] == month]))
    number = max(int(t["NumFat"]) for t in files["tfattu"] if t.get("SerieFat", " ") == " ")
    row = max(int(m["RigaMov"]) for m in files["movmag"])
    for date, customer, keys in sorted(invoices):
        number += 1
        code = f"{customer:06d}"
        n = 0
        total = 0.0
        for note_date, note_number in keys:
            row += 1
            reference = (f"{note_reference} n. {int(note_number):04d} del "
                         f"{note_date[6:8]}/{note_date[4:6]}/{note_date[2:4]}")
            files["movmag"].append(make("RecMovmag", dict(
                CodDep="000", ProgrMov="000000", CodArt="-D", DataReg=date, DataDocMov=date,
                TipoDocMov="F", NumDoc=f"{number:06d}", RigaMov=f"{row:05d}",
                DepDocOrig="101", DataDocOrig=date, TipoDocOrig=" ", NumDocOrig=f"{number:06d}",
                SerieDocOrig="F", DataDocOrig2=date, StornoMov="0", CodCausale="050", RigaDocOrig=f"{n:03d}",
                IndClFo="1", CodClFo=customer, DescrMov=reference, FlagRegistri="")))
            n += 1
            sales = [m for m in notes[(note_date, note_number)] if m["CodCausale"] == "050"]
            for m in sorted(sales, key=lambda m: m["RigaDocOrig"]):
                m.update(DepDocOrig="101", DataDocOrig=date, TipoDocOrig=" ", NumDocOrig=f"{number:06d}",
                         SerieDocOrig="F", DataDocOrig2=date, RigaDocOrig=f"{n:03d}")
                total += m.get("ValoreMov", 0.0)
                n += 1
        total = r2(total)
        vat = r2(total * 0.22)
        files["tfattu"].append(make("RecTFattu", dict(
            RegIvaFat="1", SerieFat=" ", NumFat=f"{number:06d}", TipoDocFat="5", DataFat=int(date),
            CausaleFat="050", DepDocFat="000", ClienteFat=code, PagamentoFat=payment[code],
            CodIvaFat=[22, 0, 0, 0, 0], ImponibileFat=[total, 0, 0, 0, 0], ImpostaFat=[vat, 0, 0, 0, 0],
            TotaleA=r2(total + vat), TotaleB=vat, TotaleC=total), {2: "01"}))
    for t in files["tabazi"]:
        if t["type"] == "RecParAzienda" and t.get("CodTabella") == "PAZ":
            t["InizioEsercizio"] = row


# ---------------------------------------------------------------------------
# What the office programs read on every document: each row's unit and packages,
# the transport data of the delivery notes and accompanying invoices, the
# shipping tables they choose from, and the counters of the series they number in.
# ---------------------------------------------------------------------------
# The series of the cellar operations (their sections' letters) and of the empties returns.
RETURNS_SERIES = "R"

# Shipping tables of the delivery notes: sub-kind, code, description, type digit. "0" the reason of
# the transport, "1" the goods' appearance, "2" who carries them (the type: 0 sender, 1 addressee,
# 2 carrier), "3" the carriage terms.
SHIPPING = [
    ("0", "01", "Vendita", ""), ("0", "02", "Reso", ""), ("0", "03", "Conto visione", ""),
    ("1", "01", "Cartoni", ""), ("1", "02", "Cartoni su bancale", ""), ("1", "03", "Sfuso", ""),
    ("2", "01", "Mittente", "0"), ("2", "02", "Destinatario", "1"), ("2", "03", "Vettore", "2"),
    ("3", "01", "Franco", ""), ("3", "02", "Assegnato", ""),
]


def counter_key(deposit, letter):
    return {4: "0", 5: " ", 6: "00", 8: deposit, 11: letter, 12: "  "}


def counters(files):
    """A counter per series on deposit 000 at the last number its documents used there."""
    letters = [dict(keys)["Par_Alfa_NumDoc"] for _, keys in CELLAR_PARAMETERS]
    for letter in sorted(set(letters) | {RETURNS_SERIES}):
        used = [int(m["NumDoc"]) for m in files["movmag"]
                if m["CodDep"] == "000" and m.get("TipoDocOrig") == letter and m.get("NumDoc", "").isdigit()]
        files["tabazi"].append(make("RecContatore", dict(CodTabella="PN ", ValoreContatore=max(used, default=0)),
                                    counter_key("000", letter)))


def shipping_tables(files):
    for kind, code, descr, digit in SHIPPING:
        files["tabcom"].append(make("RecVettore", dict(CodTabella="SP ", DescrVettore=descr),
                                    {4: kind, 5: code, 7: "", 34: digit}))


def document_rows(files):
    """Every row carries its article's unit; a row of packaged goods its number of packages."""
    arts = {a["CodArt"]: a for a in files["angart"]}
    for m in files["movmag"]:
        a = arts.get(m["CodArt"])
        if not a:
            continue
        if a.get("UnMisPrinc"):
            m["UnMisMov"] = a["UnMisPrinc"]
        pieces = a.get("PezziConfezione", 0)
        if pieces and m.get("QtaMov"):
            m["ColliMov"] = math.ceil(abs(m["QtaMov"]) / pieces)


def transport_data(files):
    """Delivery notes and accompanying invoices: reason, appearance, carrier, carriage terms, the
    packages and the gross weight of their rows, and the start of the transport (the document's
    date, at 08:30)."""
    arts = {a["CodArt"]: a for a in files["angart"]}
    rows = defaultdict(list)
    for m in files["movmag"]:
        rows[(m.get("DataDocOrig"), m.get("NumDocOrig"))].append(m)
    for name, date_field, number_field, offsets in (
            ("tbolle", "DataBol", "NumBol", (158, 160, 162, 164, 180, 184, 188, 192, 196)),
            ("tfattu", "DataFat", "NumFat", (88, 90, 92, 94, 108, 112, 116, 828, 832))):
        for r in files[name]:
            date = str(r[date_field])
            body = rows.get((date, r[number_field]), [])
            packages = sum(m.get("ColliMov", 0) for m in body)
            gross = sum(abs(m.get("QtaMov", 0.0)) * arts.get(m["CodArt"], {}).get("MassaUnitaria", 0.0)
                        for m in body)
            net = sum(abs(m.get("QtaMov", 0.0)) * arts.get(m["CodArt"], {}).get("PesoNetto", 0.0)
                      for m in body)
            carrier, appearance = ("01", "02") if packages >= 20 else ("01", "01")
            values = (carrier, "01", appearance, "01", round(gross, 1), round(net, 1), packages, int(date),
                      "0830")
            patch(r, dict(zip(offsets, values)))
