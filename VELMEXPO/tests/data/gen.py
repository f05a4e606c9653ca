import json
out=[]
def add(**k): out.append(k)
add(type="RecDeposito", CodTabella="DP ", CodDeposito="000", DescrDeposito="Cantina")
add(type="RecDeposito", CodTabella="DP ", CodDeposito="001", DescrDeposito="Spaccio")
for cod,descr,fatt,cli in [("VINO01","Vino rosso 0,75","","BR-R075"),("VINO02","Vino bianco 0,75","6",""),("BIRRA1","Birra 0,33","","BIR33")]:
    r=dict(type="RecAngart", CodArt=cod, DescrArt=descr, CodVuoto=fatt)
    if cli: r["CodArtFornitore"]=[cli]
    out.append(r)
add(type="RecCodIva", CodTabella="CI ", CodIvaTab="22", DescrIva="Iva 22%", Aliquota=22)
add(type="RecCodIva", CodTabella="CI ", CodIvaTab="04", DescrIva="Iva 4%", Aliquota=4)
add(type="RecTPagame", CodPagamento="R30", DescrPagamento="Rimessa diretta 30 gg")
for c,z in [("000101","01"),("000102","01"),("000200","02"),("000999","03")]:
    add(type="RecClifor", TipoClFo="C", CodClienteAna=c, ZonaCli=z)
add(type="RecAnagra", CodClienteAna="000200", RagioneSociale="Calvedra S.p.A.", IndirizzoAna="Via Roma 1", LocalitaAna="Verona", ProvinciaAna="VR", CapAna="37100")
add(type="RecSede", CodClienteAna="000200", IndSede="D", CodSede="000012", RagioneSocialeSede="Negozio Dodici", IndirizzoSede="Via Dodici 12", LocalitaSede="Padova", ProvinciaSede="PD", CapSede="35100", TelefonoSede="0498765", FaxSede=" 4711")
prog=[0]
def fattura(num, tipo, data, cli, righe, serie=" ", dep="000", zona="", esportata=" ", pag="R30", tot=(0,0,0), iva=()):
    r=dict(type="RecTFattu", RegIvaFat="1", SerieFat=serie, NumFat=num, TipoDocFat=tipo, DataFat=data, CausaleFat="VEN",
           DepDocFat=dep, ClienteFat=cli, ZonaFat=zona, EsportataFat=esportata, PagamentoFat=pag,
           TotaleA=tot[0], TotaleB=tot[1], TotaleC=tot[2])
    for i,(c,imp,iv) in enumerate(iva):
        r.setdefault("CodIvaFat",[0]*5)[i]=c
        r.setdefault("ImponibileFat",[0]*5)[i]=imp
        r.setdefault("ImpostaFat",[0]*5)[i]=iv
    out.append(r)
    for n,(art,descr,q,v,ci) in enumerate(righe):
        prog[0]+=1
        out.append(dict(type="RecMovmag", CodDep=dep, ProgrMov="%06d"%prog[0], CodArt=art, DataDocMov=str(data), NumDoc=num,
            DepDocOrig="101", DataDocOrig=str(data), TipoDocOrig=serie, NumDocOrig=num, SerieDocOrig="F", DataDocOrig2=str(data),
            StornoMov="0", CodCausale="VEN", RigaDocOrig="%03d"%n, DescrMov=descr, QtaMov=q, ValoreMov=v, Prezzo=(v/q if q else 0),
            CodIva=ci, UnMisMov="PZ"))
def bolla(num, data, cli, righe, dest="", serie=" ", dep="000", depchiave="   ", esportata=" ", tipo="B"):
    out.append(dict(type="RecTBolle", DepBol=depchiave, SerieBol=serie, NumBol=num.rjust(6), TipoDocBol=tipo, ClienteBol=cli,
        DepDocBol=dep, CausaleBol="VEN", DataBol=data, DestDiversaBol=dest, EsportataBol=esportata))
    for n,(art,descr,q,v,ci) in enumerate(righe):
        prog[0]+=1
        out.append(dict(type="RecMovmag", CodDep=dep, ProgrMov="%06d"%prog[0], CodArt=art, DataDocMov=str(data), NumDoc=num.rjust(6),
            DepDocOrig=depchiave, DataDocOrig=str(data), TipoDocOrig=serie, NumDocOrig=num.rjust(6), SerieDocOrig=tipo, DataDocOrig2=str(data),
            StornoMov="0", CodCausale="VEN", RigaDocOrig="%03d"%n, DescrMov=descr, QtaMov=q, ValoreMov=v, CodIva=ci, UnMisMov="PZ", Lotto="LOTTO-"+num))
# Points of sale that are customers (dealer BREM, layout 00)
fattura("000001","0",20260110,"000101",[("VINO01","Vino rosso",12.5,25,"22"),("-C","commento",0,0,""),("VINO02","Vino bianco",6,30,"22")])
fattura("000002","5",20260115,"000102",[("-D","Da D.D.T. n. 1234 del 05/01/26",0,0,""),("VINO01","Vino rosso",3,9,"22"),("BIRRA1","Birra",0,0,"04")])
fattura("000003","0",20260120,"000999",[("VINO01","Vino rosso",1,2,"22")])
fattura("000004","2",20260125,"000101",[("VINO02","Reso vino bianco",-3,-15,"22")])
fattura("000005","0",20260126,"000101",[("-D","solo descrizione",0,0,"")])
# Main customer 000200 (dealer OLSIT, layout 03; dealer CALV, layout 05)
fattura("000010","5",20260201,"000200",[("-D","Da D.D.T. n.   77 del 30/01/26",0,0,""),("VINO02","Vino bianco",2,24,"22"),("VINO01","Vino rosso",1,3.5,"822")],
        tot=(27.5,5.28,32.78), iva=[(22,24,5.28),(0,0,0),(22,3.5,0)])
fattura("000011","5",20260202,"000200",[("-D","Da D.D.T. n.   88 del 31/01/26",0,0,""),("VINO01","Vino rosso",1,3,"22")])
fattura("000012","1",20260203,"000200",[("VINO01","Vino rosso",4,10,"22")], tot=(10,2.2,12.2), iva=[(22,10,2.2)])
bolla("77",20260130,"000200",[("VINO02","x",2,24,"22")],dest="000012")
# Delivery notes (dealer PDV, layouts 01 and 04; dealer PELM, layout 02)
bolla("501",20260301,"000101",[("VINO01","Vino rosso",12,0,"22"),("-D","descrizione",0,0,""),("VINO02","Vino bianco",2.5,0,"04")],dep="000",depchiave="000")
bolla("502",20260302,"000102",[("BIRRA1","Birra",24,0,"022")],dep="000",depchiave="000",serie="A")
bolla("503",20260303,"000999",[("BIRRA1","Birra",1,0,"22")],dep="000",depchiave="000")
# Commissions (layout 06)
def provv(agente, data, num, cli, importo, rate):
    base=dict(TipoRecProvv="T", AgenteProvv=agente, DataDocProvv=data, NumDocProvv=num)
    out.append(dict(type="RecProvvT", ClienteProvv=cli, ImportoDoc=importo, **base))
    for n,(scad,prov,mat,marc) in enumerate(rate,1):
        g=dict(base); g["TipoRecProvv"]="G"
        out.append(dict(type="RecProvvG", RigaProvv="%02d"%n, DataMaturazione=scad, Provvigione=prov, FlagMaturazione=mat, Marcature=marc, **g))
provv("AG0001","20260110","000001","000101",100,[("20260210",5,"1",""),("20260310",5,"0",""),("20260410",2.5,"1","1")])
provv("AG0002","20260115","000002","000999",50,[("20260215",1.25,"1","")])
# Consortium articles (layout 07) and the quota price list
for p,d in [("F-","Quota vino"),("A-","Quota A"),("C-","Quota C")]:
    out.append(dict(type="RecAngart", CodArt=p+"RvigBI-075", DescrArt=d, DescrArt2="Vigna BI", UnMisPrinc="PZ", CodIvaArt="22", ContropRicavi="5801001"))
for p,prezzo in [("A-",0.5),("C-",0)]:
    out.append(dict(type="RecListino", DepListino="000", CodArt=p+"RvigBI-075", CodListino="01", PrezzoListino=prezzo))
for r in out:
    if r.get("type")=="RecClifor" and r["CodClienteAna"]=="000101":
        r["CodPagamento"]="R30"; r["ListinoCli"]="02"
def riga_consorzio(data,num,cli,descr,qta,prezzo,prod,parte,formato):
    c=[" "]*240
    def put(pos,v):
        for i,ch in enumerate(v): c[pos-1+i]=ch
    put(1,data);put(14,num);put(35,cli);put(48,descr);put(175,qta);put(186,prezzo);put(197,prod);put(230,parte);put(233,formato)
    return "".join(c).rstrip()
cons=[riga_consorzio("05/03/2026","7001","101","Vino della Vigna alta","12,5","3,2","R123","BI","0,75"),
      riga_consorzio("06/03/2026","7002","999999","Vigna","1","1","R123","BI","0,75"),
      riga_consorzio("07/03/2026","000000000000123","101","Vigna","1","1","R123","BI","0,75"),
      riga_consorzio("08/03/2026","7003","101","vigna riserva","2","1,5","R123","BI","0,75")]
open("consorzio.txt","w").write("\r\n".join(cons)+"\r\n")
for r in out:
    for k in [k for k,v in r.items() if v is None]: del r[k]
open("azienda.jsonl","w").write("\n".join(json.dumps(r) for r in out)+"\n")
