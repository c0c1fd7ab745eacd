/*
 * Turns a built-in table of themes into small bitmaps, each made from a font sign, a clip art
 * image or shapes drawn in code. MakePictureFiles runs MakeTheme for each theme in a task of its
 * own, waits for them all, then compares the pictures across themes and rejects near repeats and
 * repeated names before it hands anything to the file list. DrawLarge looks a name up in the same
 * table and draws that one picture at another size. Failures travel as text: helpers such as
 * Compose return a bitmap in either case and fill an error string, which their callers must test.
 */
#include "tools/starter_pictures.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <future>
#include <set>

#include "programs/common/formats.hpp"
#include "programs/common/image_io.hpp"
#include "programs/common/picture_fit.hpp"

namespace starter {

namespace {

namespace fs = std::filesystem;
using content::Bitmap;
using content::PictureSettings;

// Pictures composed here of drawn shapes and signs.
enum class Composed { None, Rings, AdventWreath, Nativity, EggZigzag, EggDots, EggStripes, EggFlowers, TwoEggs, EggNest };

// One picture of a theme and where it comes from. S, C and M each fill one of sign, clip and
// composed and leave the others at the defaults that mean unused. MakeTheme tests them in the
// order sign, clip, composed, so an entry with two sources would use the first. The designated
// initialisers in the helpers must follow the order of these fields.
struct Art {
  const char* name;  // German, as quellen.txt and the cards name it
  char32_t sign = 0;
  const char* clip = nullptr;  // below the clip art folder
  Composed composed = Composed::None;
  PictureSettings look{.thicken = 2};
};

// Clip art in colour: its dark lines and the edges between its colours.
constexpr PictureSettings kColour{.level = 60, .edges = 40, .thicken = 2};
// Clip art as a solid shape.
constexpr PictureSettings kSilhouette{.level = 250, .thicken = 1};

// The look is rebuilt here from thicken alone, so every other setting of a sign keeps the default
// of PictureSettings.
Art S(char32_t sign, const char* name, int thicken = 2) { return {.name = name, .sign = sign, .look = {.thicken = thicken}}; }
// Clip paths are relative to the clip art folder and are joined to it when the picture is drawn.
// Entries that should come out as solid shapes pass kSilhouette in place of the colour settings.
Art C(const char* clip, const char* name, PictureSettings look = kColour) {
  return {.name = name, .clip = clip, .look = look};
}
Art M(Composed composed, const char* name) { return {.name = name, .composed = composed}; }

// The strings are pointers to literals, so a copy of a theme, such as the one each task holds,
// stays valid after the list it came from is gone.
struct Theme {
  const char* file;
  const char* title;
  std::vector<Art> art;
};

// Builds a new list on each call, so callers must not keep references into it beyond its lifetime.
// The order of themes sets the order of the files, and the order within a theme sets the picture
// numbers in its source list. Names must be unique across all themes, not just within one:
// MakePictureFiles refuses a repeat, and DrawLarge stops at the first match.
std::vector<Theme> Themes() {
  return {
      {"weihnach.shp", "Weihnachten und Advent",
       {S(0x1F384, "Weihnachtsbaum"), M(Composed::AdventWreath, "Adventskranz"), M(Composed::Nativity, "Krippe"),
        S(0x1F385, "Weihnachtsmann"), S(0x1F9E4, "Fäustlinge"), S(0x26C4, "Schneemann ohne Schnee"),
        S(0x2744, "Schneeflocke"), S(0x2728, "Funkeln"), S(0x1F514, "Glocke"), S(0x1F56F, "Kerze"),
        S(0x1F381, "Geschenk"), S(0x2B50, "Stern"), S(0x1F31F, "Leuchtender Stern"), S(0x1F320, "Sternschnuppe"),
        S(0x1F98C, "Hirsch"), S(0x26EA, "Kirche"), S(0x1F54A, "Friedenstaube"),
        S(0x1F6F7, "Schlitten"), S(0x1F462, "Nikolausstiefel"), S(0x1F9E6, "Wollsocken"), S(0x1F9E5, "Wintermantel"),
        S(0x1F36C, "Bonbon"), S(0x1F36D, "Lutscher"), S(0x1F941, "Trommel"), S(0x1F42A, "Kamel"),
        S(0x1F451, "Krone"), C("recreation/holiday/christmas/christmas_tree_02.png", "Geschmückter Baum"),
        S(0x1F95B, "Glas Milch"),
        S(0x1F34A, "Mandarine"),
        S(0x1F3D4, "Berg im Schnee"),
        C("buildings/church_building_01_01.png", "Dorfkirche"),
        C("plants/trees/christmas_balls_mo_01.png", "Christbaumkugeln")}},
      {"ostern.shp", "Ostern und Frühling",
       {M(Composed::EggZigzag, "Osterei mit Zickzack"), M(Composed::EggDots, "Osterei mit Tupfen"),
        M(Composed::EggStripes, "Osterei mit Streifen"), S(0x2614, "Aprilregen"),
        M(Composed::EggFlowers, "Osterei mit Blüten"), M(Composed::TwoEggs, "Zwei Ostereier"),
        M(Composed::EggNest, "Osternest"), S(0x1F373, "Spiegelei"), S(0x1F424, "Küken"),
        S(0x1F425, "Küken von vorn"), S(0x1F407, "Osterhase"), S(0x1F430, "Hasenkopf"), S(0x1F31E, "Frühlingssonne"),
        S(0x1F337, "Tulpe"), S(0x1F338, "Kirschblüte"), S(0x1F411, "Lamm"),
        S(0x1F6B6, "Osterspaziergang"), S(0x1F413, "Hahn"), S(0x1F331, "Keimling"), S(0x1F98B, "Schmetterling"),
        S(0x1F41C, "Ameise"), S(0x1F426, "Vogel"), S(0x1F340, "Glücksklee"),
        S(0x1F308, "Regenbogen"), S(0x1F43E, "Hasenspuren")}},
      {"geburtst.shp", "Geburtstag und Feste",
       {S(0x1F382, "Geburtstagstorte"), S(0x1F388, "Luftballon"), S(0x1F389, "Partyknaller"),
        S(0x1F942, "Sektgläser"), S(0x1F37E, "Sektflasche"), S(0x1F370, "Tortenstück"), S(0x1F380, "Schleife"),
        S(0x1F3B5, "Note"), S(0x1F3B6, "Noten"), S(0x1F3B8, "Gitarre"), S(0x1F3B9, "Klavier"), S(0x1F3B7, "Saxofon"),
        S(0x1F3BC, "Notenblatt"), S(0x1F452, "Damenhut"), S(0x1F454, "Krawatte"), S(0x1F3A1, "Riesenrad"),
        S(0x1F366, "Softeis"), S(0x1F3AA, "Zirkuszelt"),
        S(0x1F377, "Weinglas"), S(0x1F378, "Cocktail"), S(0x1F37A, "Bierkrug"),
        S(0x1F3A4, "Mikrofon"), S(0x1F3A7, "Kopfhörer"), S(0x1F4EF, "Posthorn"), S(0x1F375, "Teetasse"),
        S(0x1F964, "Becher mit Halm"), S(0x1F4F7, "Fotoapparat"), S(0x1F950, "Hörnchen"),
        S(0x2660, "Pik"), C("recreation/holiday/gift05.png", "Großes Geschenk")}},
      {"hochzeit.shp", "Liebe und Hochzeit",
       {S(0x2764, "Herz"), S(0x2661, "Herz hohl"), S(0x1F48D, "Ring"), S(0x1F460, "Brautschuh"),
        S(0x1F4DC, "Trauschein"), S(0x1F935, "Bräutigam"),
        S(0x1F48C, "Liebesbrief"), S(0x1F498, "Herz mit Pfeil"),
        S(0x1F58B, "Füllfeder"), S(0x1F495, "Zwei Herzen"), S(0x1F49E, "Kreisende Herzen"),
        S(0x1F49F, "Herzschmuck"), S(0x1F4E8, "Einladung"),
        S(0x1F46B, "Hand in Hand"), S(0x1F48E, "Edelstein"), M(Composed::Rings, "Eheringe"),
        C("recreation/holiday/valentines/arrow-heart_benji_park_01.png", "Pfeil durchs Herz"),
        S(0x1F3F9, "Amors Bogen"),
        C("recreation/holiday/valentines/heart-ballons_benji_park_01.png", "Herzballons"),
        S(0x1F5DD, "Alter Schlüssel"),
        C("recreation/holiday/valentines/heart_cluster_jon_philli_01.png", "Herzen"),
        S(0x1F497, "Herz im Herzen")}},
      {"familie.shp", "Baby und Familie",
       {S(0x1F476, "Baby"), S(0x1F37C, "Fläschchen"), S(0x1F9D2, "Kind"),
        S(0x1F46A, "Familie"), S(0x1F466, "Junge"), S(0x1F467, "Mädchen"),
        S(0x1F468, "Papa"), S(0x1F469, "Mama"),
        S(0x1F3E0, "Haus"), S(0x1F6C1, "Badewanne"), S(0x1F6CF, "Bett"),
        S(0x1F6F4, "Tretroller"), S(0x1F58D, "Wachsmalstift"), S(0x1F58C, "Pinsel"), S(0x1F455, "Hemd"),
        S(0x1F457, "Kleid"), S(0x1F45F, "Turnschuh"), S(0x1F31C, "Mond mit Gesicht"), S(0x1F6B8, "Kinder"), S(0x1F6AA, "Tür"), S(0x1F6CB, "Sofa"),
        S(0x1F37D, "Gedeck"), S(0x1F4D6, "Bilderbuch"), S(0x1F6BF, "Dusche"), S(0x1F4FB, "Radio"),
        S(0x1F570, "Kaminuhr")}},
      {"blumen.shp", "Blumen",
       { S(0x1F33B, "Sonnenblume"), S(0x1F33C, "Blüte"),
        S(0x2743, "Sternblume"), S(0x273F, "Florette"), S(0x2740, "Florette hohl"), S(0x2741, "Achtblatt"),
        S(0x2698, "Blume"), S(0x1F3F5, "Rosette"), S(0x2618, "Kleeblatt"),
        C("plants/flowers/flower1_juliane_krug_01.png", "Strahlenblüte"),
        S(0x2766, "Blütenherz"), C("plants/flowers/flower_01.png", "Fünfblatt"),
        C("plants/flowers/flower_peterm_01.png", "Blume mit Blatt"),
        C("plants/flowers/flowerandpot_daniel_ste_r.png", "Blumentopf"),
        C("plants/flowers/funnyflower_02.png", "Margerite"), S(0x273E, "Sechsblatt"),
        C("plants/flowers/lotas_yogesh_kanitkar_01.png", "Lotusblüte"),
        C("plants/flowers/red_flower_01.png", "Blume am Stiel"),
        C("plants/flowers/red_flower_raphael_seban_01.png", "Runde Blüte"),
        C("plants/flowers/sakura_01.png", "Sakura"), C("plants/flowers/sakura_dave_pena_01.png", "Blütenstern"),
        S(0x1F4AE, "Weiße Blüte")}},
      {"garten.shp", "Garten, Bäume und Früchte",
       {S(0x1F33F, "Kraut"), S(0x1F341, "Ahornblatt"), S(0x1F342, "Herbstlaub"), S(0x1F952, "Gurke"),
        S(0x1F33E, "Ähre"), S(0x1F335, "Kaktus"), S(0x1F334, "Palme"), S(0x1F333, "Laubbaum"), S(0x1F344, "Pilz"),
        S(0x1F330, "Kastanie"), S(0x1F347, "Trauben"), S(0x1F352, "Kirschen"), S(0x1F353, "Erdbeere"),
        S(0x1F34E, "Apfel"), S(0x1F350, "Birne"), S(0x1F34B, "Zitrone"), S(0x1F34C, "Banane"),
        S(0x1F345, "Tomate"), S(0x1F954, "Kartoffel"), S(0x1F383, "Kürbis"),
        C("plants/acorn_jonathan_dietrich_01.png", "Eichel"), S(0x1F966, "Brokkoli"),
        S(0x1F336, "Peperoni"), C("plants/fall_coloured_tree_geral_01.png", "Herbstbaum"),
        C("plants/leaf_01.png", "Blatt"), C("plants/mushroom.png", "Fliegenpilz"),
        C("plants/olivier_one_bw_jean-vict_01.png", "Zweig"),
        C("plants/shamrock_for_march_natha_01.png", "Vierblatt"),
        S(0x1F34D, "Ananas"),
        S(0x1F349, "Melone")}},
      {"tiere.shp", "Haus- und Hoftiere",
       {S(0x1F408, "Katze"), S(0x1F436, "Hundekopf"), S(0x1F40E, "Pferd"), S(0x1F42E, "Kuhkopf"), S(0x1F437, "Schweinekopf"),
        S(0x1F40F, "Schafbock"), S(0x1F422, "Schildkröte"), S(0x1F41F, "Fisch"), S(0x1F40C, "Schnecke"), S(0x1F986, "Ente"), S(0x1F427, "Pinguin"),
        S(0x1F439, "Hamster"), S(0x1F994, "Igel"), S(0x1F989, "Eule"), S(0x1F42D, "Maus"),
        C("animals/birds/jonathon_s_duck_01.png", "Gans"),
        C("animals/bugs/farfalla_contorno_archit_01.png", "Falter"),
        C("animals/bugs/ladybug_01.png", "Marienkäfer"), C("animals/bugs/libellula_architetto_fra_01.png", "Libelle"),
        C("animals/bugs/spider.png", "Spinne"), C("animals/mammals/vacca_pezzata_rossa_val_01.png", "Fleckvieh"),
        C("animals/mammals/bull_utrescu_.png", "Stier", kSilhouette),
        C("animals/birds/contour_bat.png", "Fledermaus im Flug", kSilhouette)}},
      {"wildtier.shp", "Wilde Tiere",
       {S(0x1F418, "Elefant"), S(0x1F40D, "Schlange"), S(0x1F42C, "Delfin"), S(0x1F988, "Hai"), S(0x1F98A, "Fuchs"),
        S(0x1F981, "Löwe"), S(0x1F43A, "Wolf"), S(0x1F43C, "Panda"), S(0x1F412, "Affe"), S(0x1F98E, "Eidechse"), S(0x1F419, "Krake"), S(0x1F980, "Krebs"),
        C("animals/mammals/big_cats/contour_cheetah.png", "Gepard", kSilhouette),
        C("animals/mammals/contour_camel.png", "Dromedar", kSilhouette),
        S(0x1F420, "Tropenfisch"),
        C("animals/mammals/contour_giraffe.png", "Giraffe im Schatten", kSilhouette),
        C("animals/mammals/contour_kangaroo.png", "Känguru", kSilhouette),
        C("animals/mammals/contour_baboon.png", "Pavian", kSilhouette),
        C("animals/mammals/deer_matt_todd_01.png", "Springender Hirsch", kSilhouette),
        C("animals/mammals/fawn_mo_01.png", "Rehkitz", kSilhouette),
        C("animals/mammals/big_cats/leone_01_architetto_fran_01.png", "Löwe stehend"),
        S(0x1F438, "Frosch"),
        C("animals/dinosaurs/dinosauro_architetto_fra_01.png", "Dinosaurier"),
        S(0x1F40A, "Krokodil")}},
      {"sport.shp", "Sport und Spiel",
       {S(0x26BD, "Fußball"), S(0x1F3BE, "Tennis"), S(0x1F3D0, "Volleyball"),
        S(0x1F3B3, "Kegeln"), S(0x1F3D3, "Tischtennis"), S(0x1F3F8, "Federball"), S(0x26F3, "Golf"),
        S(0x1F3C6, "Pokal"), S(0x1F3C5, "Medaille"), S(0x26F7, "Skifahrer"),
        S(0x26F8, "Schlittschuh"), S(0x1F3CA, "Schwimmer"), S(0x1F6B4, "Radfahrer"),
        S(0x1F3C7, "Pferderennen"), S(0x1F94A, "Boxhandschuh"), S(0x265E, "Springer"),
        S(0x265B, "Dame"), S(0x1F3AF, "Zielscheibe"), S(0x1F3D2, "Eishockey"), S(0x1F3AE, "Spielkonsole"),
        S(0x1F3C3, "Läufer"), S(0x1F93A, "Fechter")}},
      {"reisen.shp", "Reisen und Verkehr",
       {S(0x1F6B2, "Fahrrad"), S(0x1F697, "Auto"), S(0x1F68C, "Bus"), S(0x1F682, "Lokomotive"),
        S(0x2708, "Flugzeug"), S(0x26F5, "Segelboot"), S(0x26F4, "Fähre"), S(0x1F681, "Hubschrauber"),
        S(0x1F680, "Rakete"), S(0x26FA, "Zelt"), S(0x1F3D5, "Zeltplatz"), S(0x1F5FA, "Weltkarte"),
        S(0x1F30D, "Globus"), S(0x1F3F0, "Burg"), S(0x1F69C, "Traktor"),
        S(0x1F691, "Krankenwagen"), S(0x1F692, "Feuerwehr"), S(0x1F695, "Taxi"), S(0x1F6A4, "Schnellboot"), S(0x2693, "Anker"),
        S(0x1F6F5, "Motorroller")}},
      {"symbole.shp", "Symbole und Schmuck",
       {S(0x2600, "Sonne"), S(0x2702, "Schere"), S(0x2602, "Schirm"), S(0x26A1, "Blitz"), S(0x260E, "Telefon"),
        S(0x2709, "Brief"), S(0x2615, "Kaffee"), S(0x262F, "Yin und Yang"), S(0x262E, "Friedenszeichen"),
        S(0x270C, "Victory"), S(0x1F44D, "Daumen hoch"), S(0x270D, "Schreibende Hand"), S(0x23F0, "Wecker"),
        S(0x231B, "Sanduhr"), S(0x1F4DA, "Bücher"), S(0x1F4A1, "Glühbirne"), S(0x1F511, "Schlüssel"),
        S(0x1F393, "Doktorhut"), S(0x267B, "Recycling"), S(0x263A, "Smiley"), S(0x1F319, "Mondsichel"),
        S(0x1F650, "Ranke"), S(0x1F658, "Schnörkel"), S(0x1F65B, "Schnörkel quer"), S(0x1F660, "Knoten"),
        S(0x1F662, "Knoten offen"), S(0x1F668, "Blattkreuz"), S(0x1F66B, "Blattkreuz gerahmt"),
        S(0x1F4CE, "Büroklammer"), S(0x1F670, "Ligatur"), S(0x1F675, "Kaufmannsund"), S(0x1F4BE, "Diskette"),
        S(0x274B, "Sternblüte")}},
  };
}

// Draws a sign as a part of a larger picture. When the font lacks the sign, the result is a newly
// constructed bitmap of the requested size and no error is reported, unlike in MakeTheme, which
// stops the theme when a sign that is a whole picture is missing.
Bitmap Sign(content::SignFont& symbola, char32_t sign, int width, int height, int thicken = 2, int margin = 0) {
  content::Grey g;
  if (!content::SignImage(symbola, sign, g)) return Bitmap(width, height);
  return content::FitPicture(g, width, height, {.thicken = thicken, .margin = margin});
}

// Thickness is added to the right only, so a steep line gets wider, while a level one just ends
// further right and stays one row tall.
void Line(Bitmap& b, double x0, double y0, double x1, double y1, int thick = 1) {
  // Twice the longer extent plus one keeps neighbouring samples less than half a pixel apart, so
  // rounding leaves no gaps. A line from (10, 20) to (44, 6) has a longer extent of 34 and takes
  // 69 steps. The added one also keeps the division below defined when both ends coincide.
  const int steps = int(std::max(std::abs(x1 - x0), std::abs(y1 - y0))) * 2 + 1;
  for (int i = 0; i <= steps; ++i) {
    const double t = double(i) / steps;
    const int x = int(std::lround(x0 + (x1 - x0) * t)), y = int(std::lround(y0 + (y1 - y0) * t));
    for (int k = 0; k < thick; ++k) b.Set(x + k, y);
  }
}

// An egg centred at (cx, cy): half width a, half height b, narrower at the top.
bool InEgg(double x, double y, double cx, double cy, double a, double b) {
  const double v = (y - cy) / b;  // -1 top, 1 bottom
  // The width factor runs from 0.82 at the top to 1.18 at the bottom. With a = 19, the row at v =
  // -0.5 has w = 17.29 and reaches about 15 pixels to each side, while the row at v = 0.5 has w =
  // 20.71 and reaches about 18.
  const double w = a * (1.0 - 0.18 * (-v));
  // Far above the egg w would fall to zero and below. The lower limit keeps the division defined
  // there, and v * v alone already puts such points outside.
  const double u = (x - cx) / std::max(w, 1e-6);
  return u * u + v * v <= 1.0;
}

// The egg's outline two pixels wide; `inside` tells where its pattern goes.
template <typename Pattern>
void Egg(Bitmap& b, double cx, double cy, double a, double b_half, Pattern pattern) {
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) {
      if (!InEgg(x, y, cx, cy, a, b_half)) continue;
      // A pixel inside the egg belongs to the outline when a point two pixels away to the left,
      // right, top or bottom is outside. This needs no separate curve drawing and follows the
      // egg's shape at any size.
      const bool edge = !InEgg(x - 2, y, cx, cy, a, b_half) || !InEgg(x + 2, y, cx, cy, a, b_half) ||
                        !InEgg(x, y - 2, cx, cy, a, b_half) || !InEgg(x, y + 2, cx, cy, a, b_half);
      // The pattern gets coordinates relative to the egg's centre. They are halves when the centre
      // is at a half pixel, as with kCx and kCy, and whole numbers otherwise, which decides how
      // many pixels the narrow limits in the patterns catch.
      if (edge || pattern(x - cx, y - cy)) b.Set(x, y);
    }
  }
}

// The Advent wreath seen from the side, `scale` times the size of a
// picture: the wreath squashed into a flat ring, four candles on it.
Bitmap AdventWreath(content::SignFont& symbola, const fs::path& clipart, int scale, std::string& error) {
  Bitmap b(content::kPictureWidth * scale, content::kPictureHeight * scale);
  content::Grey wreath;
  // The bitmap returned on failure says nothing by itself; callers recognise the failure by the
  // text in error.
  if (!content::ReadImage(clipart / "recreation/holiday/christmas/evergreen_wreath_with_large_holly_01.png", wreath,
                          error)) {
    return b;
  }
  PictureSettings flat{.level = 60, .edges = 40, .thicken = 2, .margin = 0, .aspect = 3.2};
  // At scale 1 the wreath fills a box of 84 x 20 at (2, 30), which ends two pixels short of the
  // right and bottom edges of the 88 x 52 picture. Sizes and offsets are all multiplied by scale,
  // so the parts keep their places when DrawLarge asks for a larger one.
  content::OrInto(b, content::FitPicture(wreath, 84 * scale, 20 * scale, flat), 2 * scale, 30 * scale);
  // One candle is rendered and then stamped four times, so the four are identical.
  const Bitmap candle = Sign(symbola, 0x1F56F, 12 * scale, 28 * scale, 2);
  for (int i = 0; i < 4; ++i) {
    // At scale 1 the candles start at columns 11, 29, 47 and 65. The inner two start at row 2 and
    // the outer two at row 6, so the inner pair ends at the top of the wreath's box and the outer
    // pair reaches four rows into it, as if they stood on the far and near sides of the ring.
    content::OrInto(b, candle, (11 + i * 18) * scale, (4 + (i == 1 || i == 2 ? -2 : 2)) * scale);
  }
  return b;
}

// Draws a composed picture at the fixed picture size; the coordinates below assume 88 x 52. Of the
// cases here only the Advent wreath reads a file and can set error. Composed::None leaves the
// bitmap as constructed.
Bitmap Compose(Composed what, content::SignFont& symbola, const fs::path& clipart, std::string& error) {
  constexpr int W = content::kPictureWidth, H = content::kPictureHeight;
  Bitmap b(W, H);
  // Eggs stand 46 rows tall and 19 columns to each side: egg-shaped on the
  // page's tall pixels.
  constexpr double kA = 19, kB = 23, kCx = 43.5, kCy = 25.5;
  switch (what) {
    case Composed::AdventWreath:
      b = AdventWreath(symbola, clipart, 1, error);
      break;
    case Composed::Nativity: {
      // A stable: roof, posts, the star above, the child in the manger.
      Line(b, 10, 20, 44, 6, 2);
      Line(b, 44, 6, 78, 20, 2);
      // The posts start at row 18 because the roof lines pass columns 16 and 71 at about row 17,
      // so each post meets the roof from below.
      Line(b, 16, 18, 16, 49, 2);
      Line(b, 71, 18, 71, 49, 2);
      Line(b, 6, 50, 82, 50, 1);
      // The star is 14 wide, so column 37 centres it on column 44, where the two roof lines meet.
      content::OrInto(b, Sign(symbola, 0x2B50, 14, 11, 1), 37, 1);
      // The manger: a trough on crossed legs, hay, the child on it.
      Line(b, 30, 38, 58, 38, 2);
      Line(b, 32, 44, 56, 44, 1);
      Line(b, 30, 38, 33, 44, 1);
      Line(b, 58, 38, 55, 44, 1);
      Line(b, 34, 44, 40, 50, 1);
      Line(b, 54, 44, 48, 50, 1);
      // The hay is nine short slanted strokes, starting at columns 31 to 55 in steps of three and
      // rising from row 37 to row 34. The last one ends at column 57, just within the trough's
      // rim.
      for (int x = 31; x <= 57; x += 3) Line(b, x, 37, x + 2, 34, 1);
      // The child's box covers rows 20 to 35, so its lower edge overlaps the tips of the hay and
      // it seems to lie in it.
      content::OrInto(b, Sign(symbola, 0x1F476, 22, 16, 1), 34, 20);
      break;
    }
    case Composed::EggZigzag:
      Egg(b, kCx, kCy, kA, kB, [](double x, double y) {
        // This is a triangle wave with a period of 8 columns. At x = 0 it gives 4 and the line
        // runs at y = 2; at x = 4 it gives 0 and the line runs at y = -2. Adding 40, a multiple of
        // the period, keeps the argument of fmod positive across the egg; fmod takes the sign of
        // its argument, so the wave would otherwise break left of the centre.
        const double z = std::abs(std::fmod(x + 40.0, 8.0) - 4.0);  // 0..4
        // Besides the zigzag there are two level bands. As y comes in halves here, a distance
        // below 1 from 10 catches 9.5 and 10.5, so each band is two rows thick.
        return std::abs(y - (z - 2.0)) < 1.2 || std::abs(y + 10) < 1.0 || std::abs(y - 10) < 1.0;
      });
      break;
    case Composed::EggDots:
      Egg(b, kCx, kCy, kA, kB, [](double x, double y) {
        // Dots sit in cells 8 wide and 9 tall, and every other row of cells is shifted by 4, half
        // a cell, to stagger them. The offset of 40 keeps both the row number and the fmod
        // argument from going negative inside the egg.
        const double gx = std::fmod(x + 40.0 + (int(std::floor((y + 40.0) / 9.0)) % 2) * 4.0, 8.0) - 4.0;
        const double gy = std::fmod(y + 40.0, 9.0) - 4.5;
        // Measured from the cell's centre, gx comes in halves and gy in whole numbers. The limit
        // lets through four pixels for gy from -1 to 1 and two for gy = -2 and 2, so a dot is four
        // wide and five tall.
        return gx * gx / 3.0 + gy * gy / 4.0 < 1.6;
      });
      break;
    case Composed::EggStripes:
      Egg(b, kCx, kCy, kA, kB, [](double x, double y) {
        // Points with equal y + x / 2 share a stripe, so stripes rise one row for every two
        // columns to the right. They repeat every 10 rows with 3 of them inked; the 60 keeps the
        // sum positive across the egg.
        const double s = std::fmod(y + x * 0.5 + 60.0, 10.0);
        return s < 3.0;
      });
      break;
    case Composed::EggFlowers: {
      Egg(b, kCx, kCy, kA, kB, [](double, double y) { return std::abs(y - 9) < 1.0 || std::abs(y + 9) < 1.0; });
      const Bitmap flower = Sign(symbola, 0x273F, 12, 11, 1);
      // The flowers are 12 wide and start at columns 25, 37 and 49, so their boxes touch without
      // overlapping. They take rows 20 to 30, between the bands at rows 16 to 17 and 34 to 35.
      for (int i = -1; i <= 1; ++i) content::OrInto(b, flower, int(kCx) - 6 + i * 12, int(kCy) - 5);
      break;
    }
    case Composed::TwoEggs:
      // This egg is centred on whole pixels, so the remainder less 3.5 comes in halves, and the
      // limit catches -0.5 and 0.5: two inked rows in every seven.
      Egg(b, 25, 27, 14, 19, [](double, double y) { return std::abs(std::fmod(y + 40.0, 7.0) - 3.5) < 1.0; });
      Egg(b, 62, 27, 14, 19, [](double x, double y) {
        const double gx = std::fmod(x + 40.0, 7.0) - 3.5, gy = std::fmod(y + 40.0, 7.0) - 3.5;
        // Only -0.5 and 0.5 pass in both directions, since 0.25 + 2.25 is not below 2.5. The dots
        // are therefore squares of 2 x 2 pixels, seven apart.
        return gx * gx + gy * gy < 2.5;
      });
      break;
    case Composed::EggNest: {
      // The eggs get a bitmap of their own so that the nest can erase their lower parts without
      // erasing its own straws, which go into b.
      Bitmap eggs(W, H);
      Egg(eggs, 26, 22, 11, 15, [](double, double y) { return std::abs(y) < 1.0; });
      Egg(eggs, 44, 18, 11, 15, [](double x, double) { return std::abs(std::fmod(x + 40.0, 6.0) - 3.0) < 1.0; });
      Egg(eggs, 62, 22, 11, 15, [](double x, double y) { return (x * x + y * y) < 12; });
      // The nest: a bowl of crossing straws in front of the eggs' lower half.
      for (int y = 30; y < H - 2; ++y) {
        for (int x = 0; x < W; ++x) {
          // The bowl is the part from row 30 down of an ellipse centred at (43.5, 29) that reaches
          // 40 columns to each side and 20 rows down.
          const double u = (x - 43.5) / 40.0, v = (y - 29.0) / 20.0;
          if (u * u + v * v > 1.0) continue;
          // Every pixel of the bowl is cleared from the eggs, also where no straw is drawn, so no
          // egg shows through the gaps. This has to be done before the two bitmaps are merged
          // below.
          eggs.Set(x, y, false);
          // Two sets of slanting lines, seven columns apart, cross each other, and the last term
          // adds a solid rim. The 70 is a multiple of 7 and does not move the lines; a negative
          // sum does no harm, as the remainder is only compared with zero.
          if ((x + 2 * y) % 7 == 0 || (x - 2 * y + 70) % 7 == 0 || u * u + v * v > 0.8) b.Set(x, y);
        }
      }
      content::OrInto(b, eggs, 0, 0);
      break;
    }
    case Composed::Rings:
      // Two rings linked, the right one in front.
      for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
          auto ring = [&](double cx) {
            // r is the squared distance from the centre in units of the ellipse's half axes. The
            // lower limit of 0.62 puts the inner edge at about 0.79 of the outer one, which makes
            // the band a little over 4 pixels wide at the sides.
            const double u = (x - cx) / 20.0, v = (y - 30.0) / 18.0, r = u * u + v * v;
            return r <= 1.0 && r >= 0.62;
          };
          // The centres are 24 columns apart and each ring reaches 20 to either side, so the rings
          // overlap between columns 36 and 52.
          if (ring(32) || ring(56)) b.Set(x, y);
        }
      }
      // The gem covers columns 25 to 38 and rows 1 to 11, so it sits centred on the left ring,
      // whose top is at row 12.
      content::OrInto(b, Sign(symbola, 0x1F48E, 14, 11, 1), 25, 1);
      break;
    case Composed::None: break;
  }
  return b;
}

bool Blank(const Bitmap& b) {
  // Ink is recognised here by the value 1 exactly, so anything that fills the ink of a bitmap must
  // store 1 for an inked pixel.
  return std::count(b.ink.begin(), b.ink.end(), 1) == 0;
}

// One theme's pictures, each with its source.
struct ThemeMade {
  // names[i] belongs to file.pictures[i]; MakeTheme adds to both together and MakePictureFiles
  // relies on it. When error is not empty, the rest holds just what was finished before the
  // failure.
  PictureFile file;
  std::vector<std::string> names;
  std::string error;
};

// Runs in a task beside the other themes, so it works on its own result and font and only reads
// its arguments. The first failure ends the theme, which is why error is still empty whenever the
// next picture starts.
ThemeMade MakeTheme(const Theme& theme, const fs::path& symbola_file, const fs::path& clipart) {
  ThemeMade made;
  made.file.file = theme.file;
  made.file.title = theme.title;
  std::string& error = made.error;
  // A font of its own: themes are drawn side by side.
  const content::SignFontHandle symbola = content::OpenSignFont(symbola_file, error);
  if (!symbola) return made;
  for (const Art& art : theme.art) {
    Bitmap picture;
    std::string source;
    if (art.sign != 0) {
      content::Grey image;
      if (!content::SignImage(*symbola, art.sign, image)) {
        error = std::string(theme.file) + ": Symbola has no sign for " + art.name;
        return made;
      }
      // The look comes from the table entry, so a picture that is hard to recognise can be
      // adjusted there without touching this code.
      picture = content::FitPicture(image, content::kPictureWidth, content::kPictureHeight, art.look);
      char code[32];
      std::snprintf(code, sizeof code, "Symbola U+%04X", unsigned(art.sign));
      source = code;
    } else if (art.clip != nullptr) {
      content::Grey image;
      if (!content::ReadImage(clipart / art.clip, image, error)) return made;
      picture = content::FitPicture(image, content::kPictureWidth, content::kPictureHeight, art.look);
      source = std::string("openclipart-png ") + art.clip + ", public domain";
    } else {
      picture = Compose(art.composed, *symbola, clipart, error);
      // Compose has no status to return, so the error text is the only sign of failure. This works
      // because error is known to be empty before the call.
      if (!error.empty()) return made;
      source = "drawn by the generator";
      // These texts repeat the file name and signs used in AdventWreath and Compose. Whoever
      // changes a source there must change it here too, or the list will credit the wrong one.
      if (art.composed == Composed::AdventWreath) {
        source += " from recreation/holiday/christmas/evergreen_wreath_with_large_holly_01.png (openclipart-png, "
                  "public domain) and Symbola U+1F56F";
      } else if (art.composed == Composed::Nativity) {
        source += " with Symbola U+2B50 and U+1F476";
      } else if (art.composed == Composed::EggFlowers) {
        source += " with Symbola U+273F";
      } else if (art.composed == Composed::Rings) {
        source += " with Symbola U+1F48E";
      }
    }
    // A source can load well and still lose all its ink in the fitting, so the finished picture is
    // tested rather than the source.
    if (Blank(picture)) {
      error = std::string(theme.file) + ": " + art.name + " comes out blank";
      return made;
    }
    // The number is taken before the picture is added, so size() + 1 counts from one: the first
    // picture is listed as 1.
    made.file.sources += "    " + std::to_string(made.file.pictures.size() + 1) + " " + art.name + " (" + source + ")\n";
    made.names.push_back(art.name);
    made.file.pictures.push_back(std::move(picture));
  }
  return made;
}

}  // namespace

// Goes through the ink by index and stops at the shorter one, so the result is meaningful for
// bitmaps of the same width and height. If each picture has 100 inked pixels and they share 80,
// either is 120 and one is 40, which gives 0.33. Two pictures without ink count as equal, which
// also avoids dividing by zero.
double InkDifference(const Bitmap& a, const Bitmap& b) {
  std::size_t either = 0, one = 0;
  for (std::size_t i = 0; i < a.ink.size() && i < b.ink.size(); ++i) {
    either += (a.ink[i] | b.ink[i]) != 0;
    one += (a.ink[i] != 0) != (b.ink[i] != 0);
  }
  return either == 0 ? 0.0 : double(one) / double(either);
}

bool MakePictureFiles(const fs::path& symbola, const fs::path& clipart, MadePictures& made, std::string& error) {
  std::vector<std::future<ThemeMade>> running;
  for (const Theme& theme : Themes()) {
    // The theme is captured by copy because the list belongs to the loop and is gone before the
    // tasks need finish. The two paths can be captured by reference: they outlive this function,
    // and a future from std::async waits for its task when destroyed.
    running.push_back(std::async(std::launch::async, [theme, &symbola, &clipart] { return MakeTheme(theme, symbola, clipart); }));
  }
  // Holds pointers to pictures inside themes. They stay valid because themes is complete before
  // the first one is stored and the pictures are not moved out until the checks are over.
  std::vector<std::pair<std::string, const Bitmap*>> seen;
  std::vector<ThemeMade> themes;
  // Results are collected in the order the tasks were started, so the files and the error reported
  // do not depend on which theme finishes first.
  for (auto& r : running) themes.push_back(r.get());
  for (ThemeMade& theme : themes) {
    if (!theme.error.empty()) {
      error = theme.error;
      return false;
    }
    for (std::size_t i = 0; i < theme.names.size(); ++i) {
      const Bitmap& picture = theme.file.pictures[i];
      for (const auto& [name, other] : seen) {
        // Each picture is compared with all earlier ones, from its own theme and those before. If
        // 28 of 200 pixels inked in either differ, the share is 0.14, below the limit of 0.15, and
        // the message says 14 %.
        if (InkDifference(picture, *other) < kLeastInkDifference) {
          error = theme.file.file + ": " + theme.names[i] + " differs from " + name + " in " +
                  std::to_string(int(100 * InkDifference(picture, *other))) + " % of their ink only";
          return false;
        }
      }
      seen.emplace_back(theme.names[i], &picture);
      // The map receives a copy, so the picture in the theme stays in place to be moved into the
      // file list later. The insertion fails when the name is already present, be it from this
      // theme, another one or an earlier use of made.
      if (!made.by_name.emplace(theme.names[i], picture).second) {
        error = theme.file.file + ": a second picture is named " + theme.names[i];
        return false;
      }
    }
  }
  // The file list grows only once every theme has passed, so a failure leaves it as it was, though
  // by_name may already have gained entries.
  for (ThemeMade& theme : themes) made.files.push_back(std::move(theme.file));
  return true;
}

// Searches the table by exact name and draws with the entry's own settings. error should be empty
// on entry: the composed pictures decide success by whether it is still empty at the end.
bool DrawLarge(content::SignFont& symbola, const fs::path& clipart, const std::string& name, int width, int height,
               Bitmap& out, std::string& error) {
  for (const Theme& theme : Themes()) {
    for (const Art& art : theme.art) {
      if (name != art.name) continue;
      PictureSettings look = art.look;
      look.margin = 0;
      content::Grey image;
      if (art.sign != 0 && content::SignImage(symbola, art.sign, image)) {
        out = content::FitPicture(image, width, height, look);
        return true;
      }
      if (art.clip != nullptr) {
        if (!content::ReadImage(clipart / art.clip, image, error)) return false;
        out = content::FitPicture(image, width, height, look);
        return true;
      }
      if (art.composed == Composed::AdventWreath) {
        // The largest whole factor that fits both ways, but at least 1. For 300 x 200 both 300 /
        // 88 and 200 / 52 give 3, so the wreath is drawn at 264 x 156 and then centred. It is
        // rendered anew from its sources at that size, which gives finer detail than enlarged
        // pixels.
        const int k = std::max(1, std::min(width / content::kPictureWidth, height / content::kPictureHeight));
        out = content::Centred(AdventWreath(symbola, clipart, k, error), width, height);
        return error.empty();
      }
      // Another composed picture: each of its pixels as a block.
      const Bitmap small = Compose(art.composed, symbola, clipart, error);
      const int k = std::max(1, std::min(width / small.width, height / small.height));
      Bitmap big(small.width * k, small.height * k);
      for (int y = 0; y < big.height; ++y) {
        // The integer division maps each block of k x k pixels to one source pixel: with k = 3,
        // columns 0 to 2 read column 0.
        for (int x = 0; x < big.width; ++x) big.Set(x, y, small.At(x / k, y / k));
      }
      out = content::Centred(big, width, height);
      return error.empty();
    }
  }
  // Reached only when no entry has the name, since a match returns from inside the loops.
  error = "no picture named " + name;
  return false;
}

}  // namespace starter
