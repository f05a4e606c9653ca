"""The check of demo/data as a whole: every record fits its layout, every key is unique, every code
points somewhere, no stock goes below zero and CONART follows from the movements."""

import json
from collections import defaultdict

from base import BASE, DATA, START, Fault, d8, ean13, expect
from company import POSITIONS, STOCK_IN, STOCK_OUT, vat_key
from movements import conart_of
from records import KEYS, LAY, check_value, image_of
from registers import (TAX_STAMP_DEPOSIT, TAX_STAMP_LAST_PRINT, TRADE_REGISTER_DEPOSIT,
                       TRADE_REGISTER_LAST_PRINT, check_bottling_register)


def load_files():
    files = {}
    for path in sorted(DATA.glob("*.jsonl")):
        recs = []
        for n, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            where = f"{path.name}:{n}"
            try:
                rec = json.loads(line)
            except json.JSONDecodeError as e:
                raise Fault(f"{where}: not JSON ({e})")
            lay = LAY.get(rec.get("type"))
            expect(lay is not None, f"{where}: unknown type {rec.get('type')!r}")
            for name, value in rec.items():
                if name == "type":
                    continue
                if name == "_image":
                    expect(len(value) == 2 * lay.length, f"{where}: _image is not {lay.length} bytes")
                    continue
                f = lay.by_name.get(name)
                expect(f is not None, f"{where}: {lay.name} has no field {name}")
                try:
                    check_value(lay, f, value, where)
                except ValueError as e:
                    raise Fault(str(e))
            rec["_where"] = where
            recs.append(rec)
        files[path.stem] = recs
    return files


def text(img, a, b):
    return img[a:b].decode("cp1252")


def check(files):
    img = {}
    for name, recs in files.items():
        numbers = {LAY[r["type"]].file_no for r in recs}
        expect(len(numbers) == 1, f"{name}.jsonl mixes host files {sorted(numbers)}")
        for r in recs:
            img[id(r)] = image_of({k: v for k, v in r.items() if k != "_where"})
        for kno, (a, b) in enumerate(KEYS[numbers.pop()], 1):
            seen = {}
            for r in recs:
                k = img[id(r)][a:b]
                expect(k not in seen, f"{r['_where']}: key {kno} repeats {seen.get(k)}")
                seen[k] = r["_where"]

    def table(fname, kind):
        return {text(img[id(r)], 4, 14).rstrip(): r for r in files[fname]
                if text(img[id(r)], 1, 4) == kind}
    deposits, causals = table("tabazi", "DP "), table("tabcom", "CM ")
    agents, vat, zones = table("tabazi", "AG "), table("tabcom", "CI "), table("tabcom", "ZN ")
    groups = {(r["CodGruppo"], r.get("CodSottogruppo", "")) for r in files["tabazi"]
              if r["type"] == "RecGruppoMerc"}
    arts = {r["CodArt"]: r for r in files["angart"]}
    anagra = {r["CodClienteAna"]: r for r in files["anagra"]}
    clifor = {(r["TipoClFo"], r["CodClienteAna"]) for r in files["clifor"]}
    nations = {r["CodNazione"] for r in files["nazioni"]}
    party_groups = {r["CodGruppoClFo"] for r in files["grpclfr"]}
    lists = {r["CodListino"] for r in files["anagrafe-listini"]}
    expect(set(deposits) == {"000", "001"}, "deposits 000 and 001")
    expect({"261", "262"} <= set(causals), "register causals 261/262")
    for r in files["tabazi"] + files["tabcom"]:
        expect(img[id(r)][0:1] == b" ", f"{r['_where']}: InizioRec")

    def kind_of(code):
        a = arts.get(code)
        return (a.get("GruppoMerc", ""), a.get("SottogruppoMerc", "")) if a else None

    capacities = {r.get("Capacita") for r in arts.values() if kind_of(r["CodArt"]) == ("TV", "FRM")}
    for r in arts.values():
        w = r["_where"]
        expect((r.get("GruppoMerc", ""), r.get("SottogruppoMerc", "")) in groups, f"{w}: goods group")
        cat = r.get("CodCategoria", "")
        if cat:
            expect(kind_of(cat) in (("TV", "CAT"), ("TV", "CAO"), ("TV", "R")), f"{w}: category {cat}")
            if kind_of(cat)[1] in ("CAT", "CAO"):
                expect(r.get("Capacita") in capacities, f"{w}: capacity without a bottle format")
        for f in ("CodVuoto", "CodContenitore"):
            if r.get(f):
                expect(kind_of(r[f]) == ("TV", "VUO"), f"{w}: {f} {r[f]}")
        stamp = r.get("CodContrVendita", "")
        if stamp and stamp != "SFUSO":
            expect(kind_of(stamp) == ("TV", "CIV"), f"{w}: sale stamp {stamp}")
        if r.get("CodIvaArt"):
            expect(vat_key(r["CodIvaArt"]) in vat, f"{w}: VAT code")
        for s in r.get("CodFornitore", []):
            expect(s == 0 or ("F", f"{s:06d}") in clifor, f"{w}: supplier {s}")
    for r in files["clifor"]:
        w = r["_where"]
        expect(r["CodClienteAna"] in anagra, f"{w}: no ANAGRA record")
        expect(r.get("ZonaCli", "") in zones, f"{w}: zone")
        expect(not r.get("AgenteCli") or r["AgenteCli"] in agents, f"{w}: agent")
        expect(r.get("CodGruppoClFo") in party_groups, f"{w}: group")
    for r in files["anagra"]:
        expect(r.get("CodNazione", "") in nations, f"{r['_where']}: nation")
    for code in agents:
        expect(code in anagra, f"agent {code} without ANAGRA record")
    empties = {c for c in arts if kind_of(c) == ("TV", "VUO")}
    priced = defaultdict(set)
    for r in files["listini"]:
        w = r["_where"]
        expect(r["CodArt"] == r["CodArt2"] == r["CodArt3"] and r["DepListino"] == r["DepListino2"]
               == r["DepListino3"] and r["CodListino"] == r["CodListino2"] == r["CodListino3"],
               f"{w}: key groups differ")
        expect(r["CodArt"] in arts and r["DepListino"] in deposits and r["CodListino"] in lists,
               f"{w}: reference")
        priced[r["CodArt"]].add(r["CodListino"])
    for c in empties:
        expect({"98", "99"} <= priced[c], f"empty {c} needs lists 98 and 99")
    for r in files["codagg"]:
        w = r["_where"]
        g = [(r["CodAggiuntivo" + s], r["TipoCodAgg" + s], r.get("ClFoCodAgg" + s, ""), r["CodArt" + s])
             for s in ("", "2", "3")]
        expect(g[0] == g[1] == g[2], f"{w}: key groups differ")
        code, kind, party, art = g[0]
        expect(art in arts, f"{w}: article")
        if kind in ("02", "03"):
            expect(({"02": "F", "03": "C"}[kind], party) in clifor, f"{w}: party {party}")
        else:
            expect(party == "", f"{w}: party on a kind {kind} code")
        if kind == "05":
            expect(code.isdigit() and (len(code) == 12 or (len(code) == 13 and ean13(code[:12]) == code)),
                   f"{w}: EAN-13 {code}")

    moves = files["movmag"]
    running = defaultdict(float)
    # a description row of a document ("-D") is no article and moves no stock
    described = [m for m in moves if m["CodArt"] == "-D"]
    for m in described:
        expect(not m.get("QtaMov") and m["CodDep"] in deposits and m.get("DescrMov"), f"{m['_where']}: description row")
    moves = [m for m in moves if m["CodArt"] != "-D"]
    for m in sorted(moves, key=lambda m: (m["DataReg"], m["RigaMov"])):
        w = m["_where"]
        expect(d8(START) <= m["DataReg"] <= d8(BASE), f"{w}: date outside the two years")
        expect(m["CodDep"] in deposits and m["CodArt"] in arts, f"{w}: deposit or article")
        expect(kind_of(m["CodArt"]) not in (("TV", "CAT"), ("TV", "CAO"), ("TV", "R"), ("TV", "FRM"),
                                            ("TV", "CIV")), f"{w}: movement of a register table")
        c = causals.get(m["CodCausale"])
        expect(c is not None, f"{w}: causal")
        controp = text(img[id(c)], 42, 43)
        ind, who = m["IndClFo"], m.get("CodClFo", 0)
        if controp in ("1", "2"):
            expect(ind == controp and ({"1": "C", "2": "F"}[controp], f"{who:06d}") in clifor,
                   f"{w}: customer or supplier")
        else:
            expect(ind == "3" and who == 0, f"{w}: no customer or supplier expected")
        expect(not m.get("AgenteMov") or m["AgenteMov"] in agents, f"{w}: agent")
        expect(not m.get("ZonaMov") or m["ZonaMov"] in zones, f"{w}: zone")
        expect(not m.get("CodIva") or vat_key(m["CodIva"]) in vat, f"{w}: VAT code")
        expect(not m.get("DepContr") or (m["DepContr"] in deposits and m["DepContr"] != m["CodDep"]),
               f"{w}: counterpart deposit")
        # only the registers' own positions (1, 6, 7) carry marks; the trade register's "C" and
        # the tax-stamp register's "S" ("c" on both) only on what their last definitive prints covered
        reg = m.get("FlagRegistri", "").ljust(8)
        expect(not (reg[1:5] + reg[7:]).strip(), f"{w}: register flags")
        trade = m["CodDep"] == TRADE_REGISTER_DEPOSIT and m["DataReg"] <= d8(TRADE_REGISTER_LAST_PRINT)
        stamps = m["CodDep"] == TAX_STAMP_DEPOSIT and m["DataReg"] <= d8(TAX_STAMP_LAST_PRINT)
        expect(reg[6] == " " or (reg[6] == "C" and trade) or (reg[6] == "S" and stamps)
               or (reg[6] == "c" and trade and stamps), f"{w}: trade register mark")
        expect(m["QtaMov"] > 0, f"{w}: quantity")
        segno = c["SegnoCausale"]
        if m["StornoMov"] == "1":
            segno = {"1": "2", "2": "1"}.get(segno, segno)
        k = (m["CodDep"], m["CodArt"])
        running[k] += m["QtaMov"] if segno == "1" else -m["QtaMov"] if segno == "2" else 0
        expect(running[k] > -1e-6, f"{w}: stock of {k} goes below zero")

    want = conart_of(moves, {code: r["FlagProgressivi"] for code, r in causals.items()})
    have = {(r["CodDep"], r["CodArt"]): r for r in files["conart"]}
    expect(set(want) == set(have), "CONART records differ from the deposits and articles moved")
    for k, r in have.items():
        expect(r["ChiaveAgg"] == "000000", f"{r['_where']}: ChiaveAgg")
        for field in list(POSITIONS.values()) + ["DataUltVendita"]:
            expect(abs(r.get(field, 0) - want[k].get(field, 0)) < 1e-3,
                   f"{r['_where']}: {field} {r.get(field, 0)} but the movements give {want[k].get(field, 0)}")
        stock = sum(r.get(f, 0) for f in STOCK_IN) - sum(r.get(f, 0) for f in STOCK_OUT)
        expect(abs(stock - running[k]) < 1e-3, f"{r['_where']}: stock")
    check_bottling_register(files)
    return {name: len(recs) for name, recs in files.items()}
