"""Customers, suppliers and agents: who they are, their groups and countries, and their balances
as the movements leave them."""

from collections import defaultdict

from base import BASE, d8, days, piva, r2
from company import AGENTS, CAP, PROV, TOWN, VAT_RATE
from records import make


# kind: H horeca, E wine shop, D distributor, G large retail, X importer,
#       B bulk buyer, P counter customers; suppliers carry a supplier key.
CUSTOMERS = [
    ("Clienti al banco (spaccio)", "P", "Piazza del Mercato 3", TOWN, PROV, CAP, "IT"),
    ("Trattoria Il Pozzo Antico", "H", "Via del Pozzo 4", "Siena", "SI", "53100", "IT"),
    ("Ristorante La Loggetta", "H", "Piazza Grande 9", "Arezzo", "AR", "52100", "IT"),
    ("Osteria dei Tre Archi", "H", "Via dei Tre Archi 21", "Firenze", "FI", "50122", "IT"),
    ("Hotel Belvedere dei Colli", "H", "Viale Panoramico 2", "Montepulciano", "SI", "53045", "IT"),
    ("Agriturismo Podere Gelsomino", "H", "Località Gelsomino 1", "Pienza", "SI", "53026", "IT"),
    ("Ristorante Il Melograno", "H", "Via Cavour 88", "Perugia", "PG", "06121", "IT"),
    ("Trattoria Da Checco al Ponte", "H", "Lungarno Sud 14", "Pisa", "PI", "56125", "IT"),
    ("Pizzeria Forno a Legna Stella", "H", "Via Mazzini 33", "Grosseto", "GR", "58100", "IT"),
    ("Hotel Le Terrazze sul Mare", "H", "Lungomare Etrusco 5", "Livorno", "LI", "57123", "IT"),
    ("Ristorante Vecchia Dogana", "H", "Via della Dogana 7", "Roma", "RM", "00186", "IT"),
    ("Bistrot Corte Sconta", "H", "Corso Garibaldi 61", "Bologna", "BO", "40121", "IT"),
    ("Locanda del Viandante", "H", "Via Francigena 120", "Viterbo", "VT", "01100", "IT"),
    ("Ristorante Terra e Fuoco", "H", "Via Toledo 212", "Napoli", "NA", "80134", "IT"),
    ("Osteria del Borgo Fiorito", "H", "Via del Borgo 3", "Lucca", "LU", "55100", "IT"),
    ("Enoteca La Botte Piccola", "E", "Via Banchi di Sopra 40", "Siena", "SI", "53100", "IT"),
    ("Enoteca Il Calice d'Oro", "E", "Via dei Neri 17", "Firenze", "FI", "50122", "IT"),
    ("Wine bar Tannino", "E", "Via Tortona 25", "Milano", "MI", "20144", "IT"),
    ("Enoteca Vini e Sapori", "E", "Corso Vittorio Emanuele 150", "Torino", "TO", "10121", "IT"),
    ("Enoteca Le Cantine del Porto", "E", "Calata del Porto 8", "Genova", "GE", "16126", "IT"),
    ("Vineria Il Grappolo", "E", "Via San Vitale 12", "Bologna", "BO", "40125", "IT"),
    ("Enoteca Bacco e Cerere", "E", "Via del Corso 301", "Roma", "RM", "00186", "IT"),
    ("Enoteca Fondaco", "E", "Riva del Vin 30", "Venezia", "VE", "30125", "IT"),
    ("Distribuzione Vini Tirrena S.r.l.", "D", "Via dell'Industria 45", "Prato", "PO", "59100", "IT"),
    ("Bevande Adriatiche S.p.A.", "D", "Via Emilia Est 900", "Rimini", "RN", "47921", "IT"),
    ("Grossisti Riuniti Lombardi S.r.l.", "D", "Via dei Trasporti 18", "Brescia", "BS", "25125", "IT"),
    ("Horeca Service Centro S.r.l.", "D", "Via Tiburtina 1200", "Roma", "RM", "00131", "IT"),
    ("Supermercati Girasole S.p.A.", "G", "Via del Commercio 2", "Empoli", "FI", "50053", "IT"),
    ("Market Tre Valli S.r.l.", "G", "Strada Provinciale 11", "Foligno", "PG", "06034", "IT"),
    ("Weinhandel Sonnenhang GmbH", "X", "Lindenstrasse 14", "Monaco di Baviera", "", "80331", "DE"),
    ("Vinothek Alpenblick KG", "X", "Hauptplatz 6", "Innsbruck", "", "6020", "AT"),
    ("Cave du Lac SA", "X", "Rue du Lac 22", "Losanna", "", "1003", "CH"),
    ("Wijnhuis De Zeven Linden BV", "X", "Lindengracht 77", "Amsterdam", "", "1015", "NL"),
    ("Blue Harbor Wine Imports LLC", "X", "480 Harbor Street", "Boston", "", "02110", "US"),
    ("Vini e Mosti del Borgo S.r.l.", "B", "Via delle Cantine 5", "Poggibonsi", "SI", "53036", "IT"),
    ("Fattoria Poggio ai Lecci", "B", "Località I Lecci 2", "Castelnuovo", "SI", "53019", "IT"),
]
SUPPLIERS = [  # name, supplier key, address, town, province, postcode
    ("Vetraria Monte Albano S.p.A.", "vetro", "Via delle Fornaci 30", "Empoli", "FI", "50053"),
    ("Vetri Speciali Adriatica S.r.l.", "vetrospec", "Via del Vetro 3", "Ancona", "AN", "60131"),
    ("Sugheri del Tirreno S.r.l.", "sughero", "Via del Sughero 11", "Tempio Pausania", "SS", "07029"),
    ("Capsulificio Alta Valle S.r.l.", "capsule", "Via Artigiani 8", "Alba", "CN", "12051"),
    ("Arti Grafiche La Pergola S.n.c.", "etichette", "Via Gutenberg 5", "Colle di Val d'Elsa", "SI", "53034"),
    ("Cartotecnica Fiordaliso S.r.l.", "cartoni", "Via della Carta 19", "Lucca", "LU", "55100"),
    ("Consorzio Vini Colle Ventoso", "contrassegni", "Piazza del Comune 1", TOWN, PROV, CAP),
    ("Az. Agr. Poggio Fiorito", "uve", "Località Poggio Fiorito", TOWN, PROV, CAP),
    ("Az. Agr. Le Tre Querce", "uve", "Strada delle Querce 7", "Sinalunga", "SI", "53048"),
    ("Az. Agr. Fonte alla Lepre", "uve", "Località Fonte alla Lepre", "Asciano", "SI", "53041"),
    ("Frantoio Colli d'Argento", "olio", "Via del Frantoio 2", "Montalcino", "SI", "53024"),
    ("Distilleria Valle Serena S.r.l.", "distilleria", "Via dell'Alambicco 4", "Bassano del Grappa",
     "VI", "36061"),
    ("Forniture Enologiche Gemini S.r.l.", "accessori", "Via Enologia 21", "Verona", "VR", "37135"),
]
# "Fattoria Poggio ai Lecci" is both a customer (bulk wine) and a grape grower.

NATIONS = [("IT", "Italia"), ("DE", "Germania"), ("AT", "Austria"), ("CH", "Svizzera"),
           ("NL", "Paesi Bassi"), ("US", "Stati Uniti")]

PARTY_GROUPS = [
    ("000001", "Ristorazione e alberghi"), ("000002", "Enoteche e wine bar"),
    ("000003", "Distributori e grossisti"), ("000004", "Grande distribuzione"),
    ("000005", "Importatori esteri"), ("000006", "Privati e spaccio"),
    ("000007", "Fornitori di materiali"), ("000008", "Conferitori uve"),
]


def build_parties(w):
    rnd = w.rnd
    code = 0
    vat_offices = ["052", "048", "051", "021", "058", "046", "100", "037"]

    def vat_it():
        return piva("0" + "".join(str(rnd.randrange(10)) for _ in range(6)) + rnd.choice(vat_offices))

    foreign_vat = {"DE": lambda: "DE" + "".join(str(rnd.randrange(10)) for _ in range(9)),
                   "AT": lambda: "ATU" + "".join(str(rnd.randrange(10)) for _ in range(8)),
                   "CH": lambda: "CHE" + "".join(str(rnd.randrange(10)) for _ in range(9)),
                   "NL": lambda: "NL" + "".join(str(rnd.randrange(10)) for _ in range(9)) + "B01",
                   "US": lambda: ""}
    zone_of_prov = {"SI": "01", "AR": "01", "FI": "01", "PI": "01", "GR": "01", "LI": "01",
                    "LU": "01", "PO": "01", "PG": "02", "RM": "02", "VT": "02", "AN": "02",
                    "NA": "04", "MI": "03", "TO": "03", "GE": "03", "BO": "03", "VE": "03",
                    "RN": "03", "BS": "03", "SS": "04", "CN": "03", "VI": "03", "VR": "03"}
    agent_of_zone = {"01": "000901", "02": "000902", "03": "000903", "04": "000902",
                     "05": "000904", "06": "000904"}
    group_of_kind = {"H": "000001", "E": "000002", "D": "000003", "G": "000004",
                     "X": "000005", "P": "000006", "B": "000003"}
    list_of_kind = {"H": "2", "E": "2", "D": "1", "G": "1", "X": "4", "P": "3", "B": "1"}
    by_name = {}
    for name, kind, addr, town, prov, cap, nation in CUSTOMERS:
        code += 1
        zone = zone_of_prov.get(prov) or ("05" if nation in ("DE", "AT", "NL") else "06")
        p = dict(code=f"{code:06d}", name=name, kinds=["C"], ckind=kind, addr=addr, town=town,
                 prov=prov, cap=cap, nation=nation, zone=zone,
                 agent="" if kind == "P" else agent_of_zone[zone],
                 group=group_of_kind[kind], listino=list_of_kind[kind],
                 disc1={"H": rnd.choice([0.0, 0.0, 3.0, 5.0]), "E": rnd.choice([5.0, 8.0, 10.0]),
                        "D": rnd.choice([8.0, 10.0, 12.0]), "G": 15.0, "X": rnd.choice([0.0, 5.0]),
                        "P": 0.0, "B": 0.0}[kind],
                 disc2=5.0 if kind == "G" else 0.0,
                 vat=vat_it() if nation == "IT" else foreign_vat[nation](),
                 exempt={"IT": "", "DE": "041", "AT": "041", "NL": "041", "CH": "008", "US": "008"}[nation])
        if kind == "P":
            p["vat"] = ""
        w.parties.append(p)
        by_name[name] = p
    code = 200
    for name, skey, addr, town, prov, cap in SUPPLIERS:
        code += 1
        w.parties.append(dict(code=f"{code:06d}", name=name, kinds=["F"], skey=skey, addr=addr,
                              town=town, prov=prov, cap=cap, nation="IT",
                              zone=zone_of_prov.get(prov, "01"), agent="",
                              group="000008" if skey == "uve" else "000007",
                              vat=vat_it()))
    both = by_name["Fattoria Poggio ai Lecci"]
    both["kinds"].append("F")
    both["skey"] = "uve"
    for p in w.parties:
        p["slug"] = "".join(ch for ch in p["name"].lower() if ch.isalnum())[:24]
    w.party = {p["code"]: p for p in w.parties}
    w.customers = [p for p in w.parties if "C" in p["kinds"]]
    w.suppliers = defaultdict(list)
    for p in w.parties:
        if "F" in p["kinds"]:
            w.suppliers[p["skey"]].append(p)
    # the articles' suppliers and the suppliers' own codes
    for a in w.art.values():
        skey = a.get("supplier_key")
        if not skey:
            continue
        sups = w.suppliers[skey]
        chosen = sups if skey == "uve" else sups[:1]
        a["CodFornitore"] = [int(s["code"]) for s in chosen[:4]] + [0] * (4 - len(chosen[:4]))
        own = []
        for s in chosen[:4]:
            if skey == "uve":
                own.append("")
                continue
            s["items"] = s.get("items", 0) + 1
            sc = "".join(word[0] for word in s["name"].split()[:3]).upper() + f"-{s['items'] * 10 + 1000:05d}"
            own.append(sc)
            w.codes.append((sc, "02", s["code"], a["CodArt"]))
        a["CodArtFornitore"] = own + [""] * (4 - len(own))


# The payment terms of the customers by kind (TPAGAME codes); delivery notes and invoices carry them.
PAYMENT_OF_KIND = {"H": "B30", "E": "B30", "D": "R36", "G": "B60", "X": "B60", "B": "001", "P": "C00"}


def excise_code(p):
    """A consignee's excise code: country, office, province and a number with its letter."""
    n = int(p["code"]) * 7919 % 100000
    return f"{p['nation']}00{p['prov'] or 'EE'}{n:05d}{'ABCDEFGHJKLMNPRSTUVZ'[n % 20]}"


def party_records(w, files):
    """Names and addresses, customers and suppliers with their balances, the agents' names."""
    sums = defaultdict(lambda: defaultdict(float))
    for m in files["movmag"]:
        if m.get("CodClFo") and m["CodCausale"] in ("050", "051", "052", "010", "011"):
            k = -1.0 if m["StornoMov"] == "1" or m["CodCausale"] in ("052", "011") else 1.0
            gross = m.get("ValoreMov", 0.0) * (1 + VAT_RATE.get(m.get("CodIva", ""), 0) / 100) * k
            side = "C" if m["IndClFo"] == "1" else "F"
            sums[(side, m["CodClFo"])]["total"] += gross
            if m["DataReg"] > d8(days(BASE, -60)):
                sums[(side, m["CodClFo"])]["open"] += gross
    for p in w.parties:
        files["anagra"].append(make("RecAnagra", dict(
            CodClienteAna=p["code"], RagioneSociale=p["name"], IndirizzoAna=p["addr"],
            LocalitaAna=p["town"], ProvinciaAna=p["prov"], CapAna=p["cap"],
            CodiceFiscale=p["vat"] if p["nation"] == "IT" else "", PartitaIva=p["vat"],
            Contatto="Ufficio acquisti" if "C" in p["kinds"] and p["ckind"] != "P" else "",
            CodNazione=p["nation"],
            EMail="" if p.get("ckind") == "P" else f"info@{p['slug']}.example")))
        for kind in p["kinds"]:
            s = sums[(kind, int(p["code"]))]
            total, unpaid = r2(s["total"]), r2(s["open"])
            if p.get("ckind") == "P":
                unpaid = 0.0
            fields = dict(TipoClFo=kind, CodClienteAna=p["code"], ZonaCli=p["zone"],
                          CodGruppoClFo=p["group"] if kind == "C" else
                          ("000008" if p.get("skey") == "uve" else "000007"))
            if kind == "C":
                fields.update(SaldoDare=total, SaldoAvere=r2(total - unpaid), AgenteCli=p["agent"],
                              Sconto1Cli=p["disc1"], Sconto2Cli=p["disc2"], ListinoCli=p["listino"],
                              FatturaRiepilogativa="1" if p["ckind"] in ("H", "E") else "0",
                              PrezziInBolla="1" if p["ckind"] in ("P", "B") else "0",
                              Fido={"H": 5000.0, "E": 5000.0, "D": 30000.0, "G": 60000.0,
                                    "X": 40000.0, "B": 20000.0, "P": 0.0}[p["ckind"]],
                              FlagIntra="1" if p["nation"] in ("DE", "AT", "NL") else "",
                              CodPagamento=PAYMENT_OF_KIND[p["ckind"]])
                if p["ckind"] != "P":
                    # the consignee's excise code and the reference the accompanying documents print
                    fields.update(CampoLibero1=excise_code(p), CampoLibero2=f"Ordine quadro {p['code'][-3:]}/26")
            else:
                fields.update(SaldoAvere=total, SaldoDare=r2(total - unpaid))
            files["clifor"].append(make("RecClifor", fields))
    for code, surname, name, zone in AGENTS:
        files["anagra"].append(make("RecAnagra", dict(
            CodClienteAna=code, RagioneSociale=(surname + " " + name).strip(),
            Cognome=surname if name else "",
            Nome=name, IndirizzoAna="", LocalitaAna=TOWN if zone == "01" else "", CodNazione="IT")))
    for code, descr in PARTY_GROUPS:
        files["grpclfr"].append(make("RecGrpClFr", dict(CodGruppoClFo=code, DescrGruppoClFo=descr)))
    for code, descr in NATIONS:
        files["nazioni"].append(make("RecNazione", dict(CodNazione=code, DescrNazione=descr)))
