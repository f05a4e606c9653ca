"""What the office programs need of the demo company beside its stock: the managed price lists and
deposits of the tool kit, the document-number counters, the number of value decimals, the shipping
tables and the transport data of the delivery notes, units and packages on the document rows, and
the running balances and deposit values of the empties movements. generate.py calls these on the
records it has built, before it writes them."""
import math
from collections import defaultdict

# Layouts of the company-table records added here (file 14 TABAZI, 15 TABCOM), in generate.py's form.
LAYOUTS = """
RecParPCG 229 14
    0:1:T:InizioRec 1:3:T:CodTabella 4:10:T:CodiceTab 14:61:T 75:1:T:DecimaliValori 76:150:T
    226:2:I:CodaRec 228:1:T:FineRec
RecContatore 227 14
    0:1:T:InizioRec 1:3:T:CodTabella 4:1:T 5:1:T 6:2:T 8:3:T 11:1:T 12:2:T 14:2:T 16:4:L:ValoreContatore
    20:4:L 24:4:L 28:166:T 194:30:T 224:2:I:CodaRec 226:1:T:FineRec
RecVettore 161 15
    0:1:T:InizioRec 1:3:T:CodTabella 4:1:T 5:2:T 7:7:T 14:20:T:DescrVettore 34:1:T 35:6:T 41:117:T
    158:2:I:CodaRec 160:1:T:FineRec
"""

# The tool kit's managed lists: code, mark-up on the standard cost, two discounts, the only deposit.
MANAGED_LISTS = [("01", 60.0, 0.0, 0.0, ""), ("02", 80.0, 0.0, 0.0, ""), ("03", 150.0, 0.0, 0.0, "001"),
                 ("04", 45.0, 5.0, 0.0, "")]
MANAGED_DEPOSITS = ["000", "001"]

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


def managed_price_lists(dest, parameter_file):
    """The tool kit's two sections of the company's parameter file, in its fixed columns."""
    def number(v, width):
        return ("%.2f" % v).replace(".", ",").rjust(width)
    lines = ["[VELMTOOL TABELLA LISTINI GESTITI]"]
    for row in range(15):
        if row < len(MANAGED_LISTS):
            code, markup, d1, d2, dep = MANAGED_LISTS[row]
        else:
            code, markup, d1, d2, dep = "", 0.0, 0.0, 0.0, ""
        lines.append(f"Listino_{row:02d}=|{code:2}|{number(markup, 6)}|{number(d1, 5)}|{number(d2, 5)}|{dep:3}|2|")
    lines.append("[VELMTOOL TABELLA DEPOSITI GESTITI]")
    for n in range(4):
        dep = MANAGED_DEPOSITS[n] if n < len(MANAGED_DEPOSITS) else ""
        lines.append(f"Deposito{n:02d}=|{dep:3}|")
    with open(dest / parameter_file, "ab") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp1252"))


def counter_key(deposit, letter):
    return {4: "0", 5: " ", 6: "00", 8: deposit, 11: letter, 12: "  "}


def counters(files, make, letters):
    """A counter per series on deposit 000 at the last number its documents used there."""
    for letter in sorted(set(letters) | {RETURNS_SERIES}):
        used = [int(m["NumDoc"]) for m in files["movmag"]
                if m["CodDep"] == "000" and m.get("TipoDocOrig") == letter and m.get("NumDoc", "").isdigit()]
        files["tabazi"].append(make("RecContatore", dict(CodTabella="PN ", ValoreContatore=max(used, default=0)),
                                    counter_key("000", letter)))


def value_decimals(files, make):
    """Values in euro cents: the general-ledger parameters' number of value decimals."""
    files["tabazi"].append(make("RecParPCG", dict(CodTabella="PCG", CodiceTab="", DecimaliValori="2")))


def shipping_tables(files, make):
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


def transport_data(files, patch):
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


def empties_balances(files, deposit_price):
    """The empties a customer takes and brings back: each movement's second description line holds
    his balance before it, the empties taken, those returned and his balance after it, in the
    columns of the empties statement; its value is the empties at their deposit price."""
    kinds = {c["CodCaum"]: c.get("SegnoCausale", "") for c in files["tabcom"] if c.get("CodTabella") == "CM "}
    held = defaultdict(int)
    moves = [m for m in files["movmag"]
             if m["CodArt"] in deposit_price and m.get("IndClFo") == "1" and kinds.get(m["CodCausale"]) in ("1", "2")]
    moves.sort(key=lambda m: (m["DataReg"], m.get("DataDocMov", ""), m.get("NumDoc", ""), m["RigaMov"]))
    for m in moves:
        key = (m["CodDep"], m["CodClFo"], m["CodArt"])
        q = int(round(m["QtaMov"])) * (-1 if m.get("StornoMov") == "1" else 1)
        before = held[key]
        taken = returned = 0
        if kinds[m["CodCausale"]] == "2" and m["QtaMov"] > 0:
            taken = q
        elif kinds[m["CodCausale"]] == "2":
            returned = abs(q)
        else:
            returned = q
        held[key] = before + taken - returned
        m["DescrMov2"] = f"{before:7d} {taken:6d} {returned:6d} {held[key]:8d}"
        assert len(m["DescrMov2"]) == 30, m["DescrMov2"]
        if not m.get("ValoreMov"):
            price = deposit_price[m["CodArt"]]
            m["Prezzo"] = price
            m["ValoreMov"] = round(abs(m["QtaMov"]) * price, 2)
    return held
