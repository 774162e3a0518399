// screen/help_pages.cpp: the texts of the help index and of every topic page.
// Pages are in Romanian, plain ASCII; a line holds at most 49 characters, the
// width between the frame columns of the help window (a 49th reaches the frame).
#include "screen/help_pages.h"

#include <iterator>

#include "cmdline/scanner.h"
#include "screen/windows.h"

namespace screen {

HelpPage help_page;

namespace {

constexpr char topic_table_text[] =
    "       USE    LIST   APPEendEDIT   GO     SKIP   DISPlayCREAte INK    PAPEr  QUIT   "
    "COPY   SUM    COUNt  REPLace"
    "MODIfy SORT   FOR    FIELD  ALL    NEXT   TO     FROM   WITH   PACK  RECAll RENAme "
    "DELEte APPEnd TOTAl  "
    // Topics added later go at the end, so that every word finds what it found.
    "SET    STRU   CHECK  "
    "BROWSE LOCATE CONT   "
    "FREQ   DO     UNDO   ";  // UNDO last, as in the command table

struct PageText {
  std::string_view title;
  const std::string_view* lines;
  int line_count;
};

template <size_t N>
constexpr PageText page(std::string_view title, const std::string_view (&lines)[N]) {
  return PageText{title, lines, static_cast<int>(N)};
}

constexpr std::string_view index_lines[] = {
    " *KOVA permite consultarea fisierelor Pascal",
    "folosind comenzi cu sintaxa DBase",
    "*Pozitionati cursorul pe o comanda sau cuvint",
    "cheie KOVA,apoi apasati F1 pentru Help !",
    " ** comenzi KOVA :",
    "-cu sintaxa   DOS:",
    "COPY   RENAme DELEte MD     CD     RD     ",
    "-cu sintaxa DBase:",
    "USE     CREAte  APPEnd  EDIT    MODIfy    ",
    "QUIT    LIST    DISPlay SUM     COUNt     ",
    "SORT    TOTAl   COPY    REPLace GO        ",
    "SKIP    INK     PAPEr   PACK    RECAll    ",
    " ** cuvinte cheie KOVA folosite in comenzi :",
    "FOR   FIELD ALL   NEXT  TO    WITH  FROM  ",
};

constexpr std::string_view use_lines[] = {
    "a.format USE:-inchide fisierul curent;",
    "b.format USE {nume} : -inchide fisierul curent;",
    "                      -deschide fisierul {nume};",
    "Obs.1: {nume} este un nume legal de fisier;",
    "Obs.2: extensia implicita este .DAT;",
    "Obs.3: daca {nume} nu contine o cale, fisierul",
    "       este cautat in directorul curent;",
    "Obs.4: daca fisierul de date nu exista, el",
    "       este creat la cerere (Y/N);",
    "Obs.5: daca lipseste fisierul de structura",
    "       {nume.str}, el poate fi creat la cerere;",
    "Atentie: daca structura nu este creata, USE",
    "         nu deschide fisierul de date !",
};

constexpr std::string_view list_lines[] = {
    "format :",
    "LIST [FOR {cond}][FIELD {cp1,cp2,..}][{dom}]",
    "*efect: pentru fiecare inregistrare din {dom}",
    "care satisface conditia FOR, listeaza",
    "cimpurile enumerate dupa FIELD;",
    "Clauzele sint optionale, iar ordinea lor",
    "nu conteaza;",
    "Cu {dom} ALL, pointerul de inregistrare",
    "ajunge la sfirsitul fisierului (EOF).",
};

constexpr std::string_view append_lines[] = {
    "format :",
    "1-APPEnd ",
    "  adauga in mod ecran o inregistrare",
    "  la sfirsitul fisierului curent;",
    "2-APPEnd [FOR {cond}][FIELD {cp1,..}][{dom}] ",
    "         FROM {nume_fisier_Sursa} ;",
    "  adauga la sfirsitul fisierului curent",
    "  inregistrarile fisierului sursa care",
    "  satisfac conditia {cond} si se afla in",
    "  domeniul {dom} (daca este dat),",
    "  eventual numai cimpurile enumerate",
    "  dupa FIELD.",
};

constexpr std::string_view edit_lines[] = {
    "format : EDIT [{nr}] ",
    "*efect: editeaza in mod ecran inregistrarea",
    "{nr}; daca {nr} lipseste, se editeaza",
    "inregistrarea curenta;",
    "Editarea continua apoi cu inregistrarile",
    "urmatoare, pina la EOF sau pina cind se",
    "apasa Esc la iesirea dintr-o inregistrare",
    "si se raspunde la intrebare.",
};

constexpr std::string_view go_lines[] = {
    "format : GO {nr}",
    "*efect: pozitioneaza pointerul pe",
    "inregistrarea {nr} a fisierului curent;",
    "In locul lui {nr} se pot folosi constantele",
    "TOP si BOTTom, care pozitioneaza pointerul",
    "la inceputul, respectiv la sfirsitul",
    "fisierului curent.",
};

constexpr std::string_view skip_lines[] = {
    "format : SKIP {nr}",
    "*efect: muta pointerul fata de inregistrarea",
    "curenta cu {nr} inregistrari:",
    "spre inceputul fisierului daca {nr} < 0,",
    "spre sfirsitul fisierului daca {nr} > 0.",
};

constexpr std::string_view display_lines[] = {
    "format :",
    "DISPlay [FIELD {cp1,cp2,..}]",
    "*efect:",
    "afiseaza inregistrarea curenta, eventual",
    "numai cimpurile enumerate dupa FIELD.",
};

constexpr std::string_view create_lines[] = {
    "format :",
    " CREAte",
    "*efect:",
    "creeaza fisierul {nume}.DAT gol, cu structura",
    "introdusa in forma de structura;",
    "CREAte {nume} FROM {sursa.pas} [TYPE {tip}]",
    "      [ALIGN {n}]: structura dupa un record",
    "Pascal (primul sau {tip}); compilatorul",
    "(T/F/D) se cere cind schimba asezarea;",
    "octetii de aliniere devin cimpuri GAPn (X);",
    "forma se deschide pentru verificare: Enter",
    "o pastreaza, Esc renunta; un {nume}.DAT",
    "existent ramine si este verificat (CHECK).",
};

constexpr std::string_view ink_lines[] = {
    "format : INK {nr}",
    "*efect: stabileste culoarea textului;",
    "{nr} este un numar intreg intre 0 si 31;",
    "culorile 16-31 sint culorile 0-15 clipind;",
    "fereastra de comenzi se sterge in noile",
    "culori.",
};

constexpr std::string_view paper_lines[] = {
    "format : PAPEr {nr}",
    "*efect: stabileste culoarea fondului;",
    "{nr} este un numar intreg intre 0 si 7;",
    "fereastra de comenzi se sterge in noile",
    "culori.",
};

constexpr std::string_view quit_lines[] = {
    "format : QUIT",
    "*efect: inchide fisierul curent si incheie",
    "lucrul cu KOVA.",
};

constexpr std::string_view copy_lines[] = {
    "format :",
    "1-COPY TO {nume} [FIELD {cp1,..}][{dom}]",
    "         [FOR {cond}]",
    "  copiaza inregistrarile selectate ale",
    "  fisierului curent in fisierul nou {nume},",
    "  impreuna cu structura lor, eventual numai",
    "  cimpurile enumerate dupa FIELD;",
    "2-COPY {sursa} {destinatie}",
    "  copiaza un fisier asa cum este;",
    "3-COPY TO {nume} CSV [FIELD {cp1,..}]",
    "         [{dom}][FOR {cond}]",
    "  scrie inregistrarile ca text CSV (UTF-8).",
    "4-COPY STRUcture TO {nume.pas}",
    "  scrie declaratia Pascal a inregistrarii.",
};

constexpr std::string_view sum_lines[] = {
    "format :",
    "SUM [FIELD {cp1,..}][{dom}][FOR {cond}]",
    "*efect: aduna valorile cimpurilor numerice",
    "din lista (toate cimpurile numerice, daca",
    "lipseste FIELD) in inregistrarile din {dom}",
    "care satisfac conditia {cond};",
    "un cimp nenumeric in lista este refuzat.",
};

constexpr std::string_view count_lines[] = {
    "format :",
    "COUNt [{dom}][FOR {cond}]",
    "*efect: numara inregistrarile din {dom}",
    "care satisfac conditia {cond}.",
};

constexpr std::string_view replace_lines[] = {
    "format :",
    "REPLace FIELD {cp1} WITH {val1}",
    "        [,{cp2} WITH {val2}..]",
    "        [{dom}][FOR {cond}]",
    "*efect: in inregistrarile din {dom} care",
    "satisfac conditia, inlocuieste fiecare cimp",
    "cu cimpul, constanta sau termenul de dupa",
    "WITH (vezi WITH);",
    "valorile numerice sint convertite la tipul",
    "cimpului; o valoare in afara domeniului",
    "opreste comanda la inregistrarea numita;",
    "sirurile sint trunchiate; UNDO anuleaza.",
};

constexpr std::string_view modify_lines[] = {
    "format : MODIfy STRUcture",
    "*efect: modifica in mod ecran structura",
    "fisierului curent; la salvare, datele sint",
    "rescrise in noua structura (cimpurile se",
    "potrivesc dupa nume, numerele sint convertite,",
    "textele trunchiate sau completate); fisierele",
    "vechi se pastreaza ca NUME.BAK si NUME.sbk.",
    "In forma structurii (si la CREAte, USE):",
    "nume, tip si, pentru S, marimea: ea numara",
    "si octetul de lungime: un string[25] din",
    "Pascal este S 26. Tipuri: B Byte C Char",
    "I SmallInt W Word L LongInt R Real48 S String",
    "T ShortInt U LongWord J Int64 Q QWord K Comp",
    "Y Currency F Single D Double E Extended X octeti",
};

constexpr std::string_view sort_lines[] = {
    "format :",
    "SORT TO {nume} ON {cp1[/D],cp2[/D],..}",
    "     [{dom}][FOR {cond}]",
    "*efect: sorteaza inregistrarile selectate",
    "intr-un fisier nou {nume}, cu structura lor,",
    "dupa cimpurile date prin ON (/D inseamna",
    "descrescator); numerele se compara dupa",
    "valoare, textele dupa codul caracterelor.",
};

constexpr std::string_view total_lines[] = {
    "format :",
    "TOTAl ON {cheie} TO {nume} [FIELD {cp1,..}]",
    "      [{dom}][FOR {cond}]",
    "*efect: scrie in fisierul nou {nume} cite o",
    "inregistrare pentru fiecare sir de",
    "inregistrari consecutive cu aceeasi cheie;",
    "cimpurile numerice din lista (toate, afara",
    "de cheie, daca lipseste FIELD) sint insumate,",
    "celelalte sint luate din prima inregistrare",
    "a sirului.",
};

constexpr std::string_view pack_lines[] = {
    "format : PACK",
    "*efect: elimina din fisierul curent",
    "inregistrarile marcate cu DELEte si",
    "goleste lista de marcaje.",
};

constexpr std::string_view recall_lines[] = {
    "format :",
    "RECAll [{dom}][FOR {cond}]",
    "*efect: sterge marcajele puse de DELEte",
    "inregistrarilor din {dom} care satisfac",
    "conditia {cond}.",
};

constexpr std::string_view rename_lines[] = {
    "format : RENAme {nume_vechi} {nume_nou}",
    "*efect: schimba numele unui fisier;",
    "fara extensie se considera .DAT, fara cale",
    "directorul curent;",
    "fisierul curent nu poate fi redenumit, iar",
    "un fisier existent nu este suprascris.",
};

constexpr std::string_view delete_lines[] = {
    "format :",
    "1-DELEte [{dom}][FOR {cond}]",
    "  marcheaza pentru stergere inregistrarile",
    "  din {dom} care satisfac conditia {cond};",
    "  PACK le elimina, RECAll le readuce;",
    "2-DELEte FILE {nume}",
    "  sterge fisierul {nume}, dupa confirmare;",
    "  fisierul curent nu poate fi sters.",
};

constexpr std::string_view for_lines[] = {
    " forma: FOR {conditie};",
    " comanda se executa numai asupra",
    " inregistrarilor care satisfac",
    " conditia {conditie};",
    " operatori: <,>,<=,>=,<>,=,and,or,not,$ ;",
    " operanzi: nume de cimpuri, constante",
    " numerice sau constante sir ('abc');",
    " conditiile compuse trebuie separate",
    " prin paranteze;",
    " pentru cimpurile de tip sir exista",
    " operatorul unar @(sir_caract,incepul,lungime),",
    " care da subsirul de lungimea data,",
    " incepind de la pozitia data;",
    " operatorul $ testeaza daca un subsir",
    " apare intr-un sir;",
    " Ex.: daca cimp1 = 'AaBb', atunci",
    "      @(cimp1,2,2) da 'aB',",
    " iar expresia",
    "      @(cimp1,2,2)$'QWaBl'",
    " are valoarea TRUE.",
    "  Ex.ganaral:           ",
    " FOR (not(cimp1$'abcdefg')) ",
    "  or((cimp2>0)and(@(cimp3,2,3)$'12345'))",
};

constexpr std::string_view field_lines[] = {
    " forma: FIELD {cp1,cp2...};",
    " lista contine nume de cimpuri din",
    " structura, separate prin ',' sau ';';",
    " fara FIELD se prelucreaza toate cimpurile",
    " structurii, altfel numai cimpurile",
    " enumerate in lista.",
};

constexpr std::string_view scope_lines[] = {
    " format: ALL sau NEXT {nr};",
    " stabilesc domeniul de lucru {dom};",
    " {dom} este ALL sau NEXT {nr}, unde {nr} e",
    " un numar intreg intre 1 si FileSize;",
    " fara {dom} se considera ALL;",
    " un {nr} mai mare decit fisierul prelucreaza",
    " inregistrarile de la FilePos pina la EOF;",
    " cu ALL sau fara {dom} se parcurge intregul",
    " fisier.",
};

constexpr std::string_view to_lines[] = {
    " forma: TO {nume_fisier};  ",
    " indica fisierul destinatie:",
    " - la sortarea fisierului curent",
    "   cu comanda SORT;",
    " - la copierea inregistrarilor fisierului",
    "   curent in alt fisier, cu comanda COPY.",
};

constexpr std::string_view from_lines[] = {
    " forma: FROM {nume_fisier};",
    " se foloseste in comanda APPEND pentru a",
    " adauga la fisierul curent inregistrari",
    " dintr-un alt fisier, al carui nume",
    " urmeaza dupa cuvintul FROM.",
};

constexpr std::string_view with_lines[] = {
    " forma: WITH {cimp sau constanta}",
    " se foloseste in sintaxa comenzii REPLACE;",
    " indica constanta sau cimpul care inlocuieste",
    " cimpul dat in REPLACE prin FIELD.",
    " Obs: dupa WITH poate sta si un termen cu",
    " + - * / si paranteze, pentru orice cimp",
    " numeric (ex.: PRICE WITH PRICE*1.1); un",
    " termen numai cu numere intregi se calculeaza",
    " exact (128 de biti), unul cu un real ca in",
    " FOR; o valoare pe care cimpul nu o poate",
    " tine opreste comanda la acea inregistrare.",
};

constexpr std::string_view md_lines[] = {
    "format : MD {director}",
    "*efect: creeaza directorul {director}.",
};

constexpr std::string_view cd_lines[] = {
    "format : CD {director}",
    "*efect: directorul {director} devine",
    "directorul curent; noul director este",
    "afisat pe linia de stare.",
};

constexpr std::string_view rd_lines[] = {
    "format : RD {director}",
    "*efect: sterge directorul {director}.",
};

constexpr std::string_view set_lines[] = {
    "format :",
    "SET CODEpage TO {nr}   SET CODEpage ?",
    "SET UNDO OFF           SET UNDO ON",
    "*efect: SET schimba o optiune a sesiunii;",
    "CODEPAGE TO {nr}: pagina de cod a textelor din",
    "fisierele de date: 437, 850, 852, 866, 1250,",
    "1251 sau 1252 (la pornire: KOVA_CODEPAGE);",
    "linia 4 o arata cind un fisier este in uz;",
    "CODEPAGE ?: primul cimp text al inregistrarii",
    "curente in fiecare pagina de cod (* = in uz);",
    "UNDO OFF: modificarile nu mai pastreaza",
    "jurnalul de anulare (nici UNDO, nici anularea",
    "la USE a unei modificari intrerupte); linia 2",
    "arata UNDO OFF; UNDO ON: jurnalul din nou.",
};

constexpr std::string_view undo_lines[] = {
    "format : UNDO          UNDO ?",
    "*efect: anuleaza ultima modificare a",
    "fisierului curent (REPLACE, EDIT, APPEND,",
    "DELETE, RECALL, PACK, MODIFY, BROWSE): pune",
    "la loc ce pastreaza jurnalul de anulare",
    ".NUME.DAT.kova-undo de linga fisier;",
    "un singur nivel: al doilea UNDO spune",
    "\"Nothing to undo....\";",
    "UNDO ?: arata ce ar anula, fara sa anuleze;",
    "jurnalul ramine si dupa QUIT sau o oprire;",
    "o modificare intrerupta de o oprire se",
    "anuleaza singura la urmatorul USE;",
    "SET UNDO OFF: modificari fara jurnal.",
};

constexpr std::string_view frequency_lines[] = {
    "format :",
    "FREQuency ON {cimp} [FOR {cond}][{dom}]",
    "          [TO {nume} CSV]",
    "*efect: pentru fiecare valoare distincta a",
    "cimpului, numarul inregistrarilor din {dom}",
    "care satisfac conditia si procentul lor;",
    "intii cea mai frecventa, la egalitate in",
    "ordinea valorilor (ca la SORT); valorile",
    "sint aratate ca la LIST, paginat;",
    "TO {nume} CSV: scrie randuri valoare,numar",
    "intr-un fisier CSV (extensia implicita .CSV);",
    "peste 1000000 de valori distincte numararea",
    "continua printr-o sortare pe disc.",
};

constexpr std::string_view do_lines[] = {
    "format : DO {nume}",
    "*efect: executa liniile fisierului de comenzi",
    "{nume} (extensia implicita .PRG) ca si cum",
    "ar fi tastate, una dupa alta; linia de dupa",
    "o comanda raspunde la intrebarea ei sau la",
    "un cimp al formularului; LIST nu asteapta la",
    "pagini; liniile goale si cele care incep cu",
    "* sau && (comentarii) sint sarite;",
    "executia se opreste la prima linie care",
    "esueaza: \"Line 7 of NUME.PRG failed: ...\";",
    "un DO dintr-un fisier ruleaza in el, cel mult",
    "8 niveluri; istoria pastreaza doar linia DO;",
    "QUIT dintr-un fisier incheie KOVA.",
};

constexpr std::string_view structure_lines[] = {
    "format :",
    "DISPlay STRUcture [CHECk [{dom}][FOR {cond}]",
    "                  [MARK]]",
    "LIST STRUcture [CHECk ...]",
    "*efect: cimpurile fisierului curent: tip,",
    "marime, offset (de la 0) si sfirsit; lungimea",
    "inregistrarii, marimea fisierului, numarul de",
    "inregistrari; semnaleaza octetii din nici un",
    "cimp, cimpurile suprapuse si un fisier fara",
    "numar intreg de inregistrari (cu lungimile",
    "care i s-ar potrivi); DISPlay pagineaza;",
    "CHECK: valorile pe care tipul cimpului nu le",
    "poate tine, in {dom} si FOR; MARK marcheaza",
    "acele inregistrari (RECAll le demarcheaza).",
};

constexpr std::string_view browse_lines[] = {
    "format :",
    "BROWse [FIELD {cp1,..}][FOR {cond}][LOCK {n}]",
    "       [NOEDIT]",
    "*efect: arata inregistrarile intr-un tabel;",
    "se citesc numai cele de pe ecran; LOCK {n}:",
    "primele {n} cimpuri raman pe loc; NOEDIT:",
    "tabelul nu poate fi modificat.",
    "Sageti, PgUp/PgDn, Ctrl-Home/End, Tab,",
    "Home/End: deplasare; Enter/F2: editeaza",
    "celula (Enter scrie, Esc renunta);",
    "F5: salt la o inregistrare; F7: cauta (FOR),",
    "F8: continua; Ctrl-T: marcheaza/demarcheaza;",
    "Esc: iesire, inregistrarea de sub cursor",
    "devine cea curenta.",
};

constexpr std::string_view locate_lines[] = {
    "format :",
    "LOCAte FOR {cond} [{dom}]",
    "CONTinue",
    "*efect: LOCATE cauta de la inregistrarea",
    "curenta (cu ALL: de la prima) pina la",
    "sfirsitul domeniului prima inregistrare",
    "care satisface conditia; ea devine",
    "inregistrarea curenta (\"Record N.\");",
    "daca nu exista, pozitia ramine aceeasi;",
    "CONTINUE cauta mai departe, de la",
    "inregistrarea urmatoare, cu aceeasi",
    "conditie si acelasi sfirsit de domeniu;",
    "Esc opreste o cautare lunga; USE {nume}",
    "uita cautarea.",
};

// Pages by topic number; topics 20 and 21 share one page, and the index's
// "APPEnd" (topic 29) gets the APPEND page; LOCATE and CONTINUE share one.
constexpr PageText topic_pages[help_topic_count] = {
    {},                                 // 0: not found (the index)
    page("USE", use_lines),             // 1
    page("LIST", list_lines),           // 2
    page("APPEND", append_lines),       // 3
    page("EDIT", edit_lines),           // 4
    page("GO", go_lines),               // 5
    page("SKIP", skip_lines),           // 6
    page("DISPLAY", display_lines),     // 7
    page("CREATE", create_lines),       // 8
    page("INK", ink_lines),             // 9
    page("PAPER", paper_lines),         // 10
    page("QUIT", quit_lines),           // 11
    page("COPY", copy_lines),           // 12
    page("SUM", sum_lines),             // 13
    page("COUNT", count_lines),         // 14
    page("REPLACE", replace_lines),     // 15
    page("MODIFY", modify_lines),       // 16
    page("SORT", sort_lines),           // 17
    page("FOR", for_lines),             // 18
    page("FIELD", field_lines),         // 19
    page("ALL/NEXT", scope_lines),      // 20
    page("ALL/NEXT", scope_lines),      // 21
    page("TO", to_lines),               // 22
    page("FROM", from_lines),           // 23
    page("WITH", with_lines),           // 24
    page("PACK", pack_lines),           // 25
    page("RECALL", recall_lines),       // 26
    page("RENAME", rename_lines),       // 27
    page("DELETE", delete_lines),       // 28
    page("APPEND", append_lines),       // 29
    page("TOTAL", total_lines),         // 30
    page("SET", set_lines),             // 31
    page("STRUCTURE", structure_lines), // 32
    page("STRUCTURE", structure_lines), // 33: CHECK
    page("BROWSE", browse_lines),       // 34
    page("LOCATE/CONTINUE", locate_lines),  // 35
    page("LOCATE/CONTINUE", locate_lines),  // 36
    page("FREQUENCY", frequency_lines), // 37
    page("DO", do_lines),               // 38
    page("UNDO", undo_lines),           // 39
};

struct WordPage {
  std::string_view word;
  PageText text;
};

constexpr WordPage word_pages[] = {
    {"MD", page("MD", md_lines)},
    {"CD", page("CD", cd_lines)},
    {"RD", page("RD", rd_lines)},
};

void compose(const PageText& text) {
  help_page.title = text.title;
  help_page.line_count = static_cast<uint16_t>(text.line_count);
  for (int i = 1; i <= text.line_count; ++i) window_line(i) = text.lines[i - 1];
}

}  // namespace

const std::string_view help_topic_table(topic_table_text, sizeof topic_table_text - 1);

int help_topic_lookup(std::string_view word) {
  return cmdline::table_lookup(help_topic_table, word);
}

void compose_index_page() { compose(page("KOVA Help", index_lines)); }

bool compose_topic_page(int topic) {
  if (topic < 1 || topic >= static_cast<int>(std::size(topic_pages))) return false;
  compose(topic_pages[topic]);
  return true;
}

bool compose_word_page(std::string_view word) {
  for (const WordPage& entry : word_pages)
    if (entry.word == word) {
      compose(entry.text);
      return true;
    }
  return false;
}

}  // namespace screen
