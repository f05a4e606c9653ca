"""The empties: the management's parameters and contract, the customers' positions in the empties
database, the stock history before the movements, and the running balances of the movements."""

import datetime as dt
import json
import random
from collections import defaultdict

from articles import EMPTIES
from base import SEED, d8, days, r2
from movements import is_workday
from records import make


# ---------------------------------------------------------------------------
# Empties management (VELMEMPT): the document parameters that switch the
# empties management on, a deposit contract with its own prices of empties, and
# the empties positions of three customers ("vuoti.sql", statements that the demo
# runs on the empties database once the article editor has made it).
# ---------------------------------------------------------------------------
EMPTIES_POSITIONS = [
    # customer, last return, notes, contract, deposit charge, premiums, amount
    ("000001", "2026-03-12", "Reso con DDT 118 del 12/03", "CONTR-001", "S", "S", 150.0),
    ("000002", "2026-02-27", "", "", "N", "N", 0.0),
    ("000003", "2026-03-02", "Fusti in comodato", "", "S", "N", 0.0),
]


def empties_management(dest):
    recs = [{"type": "RecParDocumenti", "CodTabella": "PVN", "CodiceTab": "", "GestioneVuoti": "1",
             "ParametroPVN": "0"}]
    for n, (code, price) in enumerate([("VUO001", 0.08), ("VUO002", 2.50)], 1):
        recs.append({"type": "RecFile63", "InizioRec": " ", "CodContratto": "CONTR-001",
                     "RigaContratto": f"{n:03d}", "CodArt": code, "ValoreRigaContratto": price})
    # One host file a file: the document parameters switching the empties on, and the contracts.
    for name, group in (("vuoti-parametri.jsonl", recs[:1]), ("vuoti-contratti.jsonl", recs[1:])):
        with open(dest / name, "w", encoding="utf-8", newline="\n") as fo:
            for r in group:
                fo.write(json.dumps(r, ensure_ascii=False) + "\n")
    with open(dest / "vuoti.sql", "w", encoding="utf-8", newline="\n") as fo:
        for cli, last, note, contract, charge, premi, amount in EMPTIES_POSITIONS:
            d = dt.date.fromisoformat(last).strftime("%d/%m/%Y")
            fo.write("INSERT INTO posvuoticli ([codcli],[rifbollereso1],[rifbollereso2],[data ultimo reso],"
                     "[addebito cauzioni],[Codice Contratto],[Gestione Premi],[Stampa Premi],[Importo Premi]) "
                     f"VALUES ('{cli}','{note}','',datevalue('{d}'),'{charge}','{contract}','{premi}','N',{amount})\n")


# ---------------------------------------------------------------------------
# Empties statements (VELMPEMP): the position of every customer who had
# empties delivered, as the movements leave it: the empties held are those
# delivered less those returned (a reversal undoing its movement), the returns
# are all in the progressive, and the date of the last return is that of the
# last return movement. Appended to "vuoti.sql", so that the statements and a
# rebuild over the whole period agree with the store.
# ---------------------------------------------------------------------------
def empties_statement_positions(files, dest):
    kinds = {c["CodCaum"]: c.get("SegnoCausale", "") for c in files["tabcom"] if c.get("CodTabella") == "CM "}
    kept = {p[0] for p in EMPTIES_POSITIONS}
    held, returned, last = defaultdict(int), defaultdict(int), {}
    for m in files["movmag"]:
        code = m["CodArt"]
        if not code.startswith("VUO") or m.get("IndClFo") != "1" or m.get("CodDep") != "000":
            continue
        kind = kinds.get(m["CodCausale"], "0")
        if kind not in ("1", "2"):
            continue
        cli = "%06d" % m["CodClFo"]
        qty = int(round(m["QtaMov"])) * (-1 if m.get("StornoMov") == "1" else 1)
        if kind == "2":
            held[(cli, code)] += qty
        else:
            held[(cli, code)] -= qty
            returned[(cli, code)] += qty
            last[cli] = max(last.get(cli, ""), m["DataReg"])
    customers = sorted({cli for cli, _ in held})
    with open(dest / "vuoti.sql", "a", encoding="utf-8", newline="\n") as fo:
        for cli in customers:
            d = last.get(cli)
            if cli in kept:
                # its header, with the contract and the premiums, is among the empties management's
                for (c, code) in sorted(k for k in held if k[0] == cli):
                    fo.write("INSERT INTO posvuotivuo ([codcli],[codvuoto],[vuoti in carico],[vuoti resi],"
                             f"[progressivo resi]) VALUES ('{cli}','{code}',{held[(c, code)]},0,"
                             f"{returned[(c, code)]})\n")
                continue
            date = f"datevalue('{d[6:8]}/{d[4:6]}/{d[0:4]}')" if d else "Null"
            fo.write("INSERT INTO posvuoticli ([codcli],[rifbollereso1],[rifbollereso2],[data ultimo reso],"
                     "[addebito cauzioni],[Codice Contratto],[Gestione Premi],[Stampa Premi],[Importo Premi]) "
                     f"VALUES ('{cli}','','',{date},'S','','N','N',0)\n")
            for (c, code) in sorted(k for k in held if k[0] == cli):
                fo.write("INSERT INTO posvuotivuo ([codcli],[codvuoto],[vuoti in carico],[vuoti resi],"
                         f"[progressivo resi]) VALUES ('{cli}','{code}',{held[(c, code)]},0,"
                         f"{returned[(c, code)]})\n")


# ---------------------------------------------------------------------------
# Empties statements (VELMPEMP, "Crea Saldo Vuoti"): the stock history of 2024
# before the movements begin, the empties that customers took and brought back
# on deposit 000, from which the customers' opening balances are generated.
# Beside them what the generation leaves out: another deposit, a supplier, a
# wine sold, a causal that moves no empties. One delivery is reversed, and one
# return is stored as a negative delivery.
# ---------------------------------------------------------------------------
EMPTIES_HISTORY_YEAR = 2024


def empties_history(files):
    rnd = random.Random(SEED + 61)
    customers = sorted(r["CodClienteAna"] for r in files["clifor"] if r["TipoClFo"] == "C")[:8]
    suppliers = sorted(r["CodClienteAna"] for r in files["clifor"] if r["TipoClFo"] == "F")
    deposit_price = {code: price for code, _, price, _, _ in EMPTIES}
    wines = sorted(r["CodArt"] for r in files["angart"] if r.get("CodCategoria", "").startswith("CAT"))
    first, last = dt.date(EMPTIES_HISTORY_YEAR, 1, 8), dt.date(EMPTIES_HISTORY_YEAR, 11, 29)
    recs = []

    def move(date, code, causal, qty, party, *, dep="000", kind="C", storno="0", number=None):
        price = deposit_price.get(code, 0.0)
        recs.append(make("RecStomag", dict(
            CodDep=dep, ProgrMov="000000", CodArt=code, DataReg=d8(date), DataDocMov=d8(date),
            TipoDocMov="B", NumDoc=str(number or len(recs) + 1), RigaMov=f"{len(recs) + 1:05d}",
            DataDocOrig=d8(date), TipoDocOrig="B", NumDocOrig=str(number or len(recs) + 1),
            StornoMov=storno, CodCausale=causal, IndClFo=kind, CodClFo=int(party),
            QtaMov=float(qty), ValoreMov=r2(abs(qty) * price))))

    for n, cli in enumerate(customers):
        empties = rnd.sample([code for code, *_ in EMPTIES], rnd.randint(1, 3))
        for code in empties:
            lot = {"VUO001": 120, "VUO002": 10, "VUO005": 2}.get(code, 1)
            held = 0
            date = days(first, rnd.randint(0, 20))
            while date <= last:
                if is_workday(date):
                    given = lot * rnd.randint(1, 4)
                    move(date, code, "100", given, cli)
                    held += given
                    back = min(held, lot * rnd.randint(0, 3))
                    if back:
                        move(days(date, 1), code, "101", back, cli)
                        held -= back
                date = days(date, rnd.randint(20, 45))
    cli = customers[0]
    move(dt.date(EMPTIES_HISTORY_YEAR, 6, 3), "VUO002", "100", 5, cli, number=801)
    move(dt.date(EMPTIES_HISTORY_YEAR, 6, 4), "VUO002", "100", 5, cli, storno="1", number=801)
    move(dt.date(EMPTIES_HISTORY_YEAR, 7, 9), "VUO002", "100", -3, customers[1])
    move(dt.date(EMPTIES_HISTORY_YEAR, 7, 10), "VUO001", "100", 240, cli, dep="001")
    move(dt.date(EMPTIES_HISTORY_YEAR, 7, 11), "VUO005", "101", 4, suppliers[0], kind="F")
    move(dt.date(EMPTIES_HISTORY_YEAR, 7, 12), wines[0], "050", 12, cli)
    move(dt.date(EMPTIES_HISTORY_YEAR, 7, 15), "VUO001", "300", 60, cli)
    return recs


def empties_balances(files):
    """The empties a customer takes and brings back: each movement's second description line holds
    his balance before it, the empties taken, those returned and his balance after it, in the
    columns of the empties statement; its value is the empties at their deposit price."""
    deposit_price = {code: price for code, _, price, _, _ in EMPTIES}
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
