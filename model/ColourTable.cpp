#include "model/ColourTable.h"

#include "foundations/Debug.h"

namespace Quilmore
{
// Red, green, blue in 0..1. Several names share their values ("Clear" and
// "White", "Mica" and "Black"); the order matters, since a lookup takes the
// first equal name.
const ColourTableEntry gColourTable[] = {
    {"Red", 1.0f, 0.0f, 0.0f},
    {"Green", 0.0f, 1.0f, 0.0f},
    {"Blue", 0.0f, 0.0f, 1.0f},
    {"Yellow", 1.0f, 1.0f, 0.0f},
    {"Cyan", 0.0f, 1.0f, 1.0f},
    {"Magenta", 1.0f, 0.0f, 1.0f},
    {"Clear", 1.0f, 1.0f, 1.0f},
    {"White", 1.0f, 1.0f, 1.0f},
    {"Black", 0.0f, 0.0f, 0.0f},
    {"Gray05", 0.05f, 0.05f, 0.05f},
    {"Gray10", 0.1f, 0.1f, 0.1f},
    {"Gray15", 0.15f, 0.15f, 0.15f},
    {"Gray20", 0.2f, 0.2f, 0.2f},
    {"Gray25", 0.25f, 0.25f, 0.25f},
    {"Gray30", 0.3f, 0.3f, 0.3f},
    {"Gray35", 0.35f, 0.35f, 0.35f},
    {"Gray40", 0.4f, 0.4f, 0.4f},
    {"Gray45", 0.45f, 0.45f, 0.45f},
    {"Gray50", 0.5f, 0.5f, 0.5f},
    {"Gray55", 0.55f, 0.55f, 0.55f},
    {"Gray60", 0.6f, 0.6f, 0.6f},
    {"Gray65", 0.65f, 0.65f, 0.65f},
    {"Gray70", 0.7f, 0.7f, 0.7f},
    {"Gray75", 0.75f, 0.75f, 0.75f},
    {"Gray80", 0.8f, 0.8f, 0.8f},
    {"Gray85", 0.85f, 0.85f, 0.85f},
    {"Gray90", 0.9f, 0.9f, 0.9f},
    {"Gray95", 0.95f, 0.95f, 0.95f},
    {"DimGray", 0.329412f, 0.329412f, 0.329412f},
    {"DimGrey", 0.329412f, 0.329412f, 0.329412f},
    {"Gray", 0.752941f, 0.752941f, 0.752941f},
    {"Grey", 0.752941f, 0.752941f, 0.752941f},
    {"LightGray", 0.658824f, 0.658824f, 0.658824f},
    {"LightGrey", 0.658824f, 0.658824f, 0.658824f},
    {"VLightGray", 0.8f, 0.8f, 0.8f},
    {"VLightGrey", 0.8f, 0.8f, 0.8f},
    {"Aquamarine", 0.439216f, 0.858824f, 0.576471f},
    {"BlueViolet", 0.62352f, 0.372549f, 0.623529f},
    {"Brown", 0.647059f, 0.164706f, 0.164706f},
    {"CadetBlue", 0.372549f, 0.623529f, 0.623529f},
    {"Coral", 1.0f, 0.498039f, 0.0f},
    {"CornflowerBlue", 0.258824f, 0.258824f, 0.435294f},
    {"DarkGreen", 0.184314f, 0.309804f, 0.184314f},
    {"DarkOliveGreen", 0.309804f, 0.309804f, 0.184314f},
    {"DarkOrchid", 0.6f, 0.196078f, 0.8f},
    {"DarkSlateBlue", 0.119608f, 0.137255f, 0.556863f},
    {"DarkSlateGray", 0.184314f, 0.309804f, 0.309804f},
    {"DarkSlateGrey", 0.184314f, 0.309804f, 0.309804f},
    {"DarkTurquoise", 0.439216f, 0.576471f, 0.858824f},
    {"Firebrick", 0.556863f, 0.137255f, 0.137255f},
    {"ForestGreen", 0.137255f, 0.556863f, 0.137255f},
    {"Gold", 0.8f, 0.498039f, 0.196078f},
    {"Goldenrod", 0.858824f, 0.858824f, 0.439216f},
    {"GreenYellow", 0.576471f, 0.858824f, 0.439216f},
    {"IndianRed", 0.309804f, 0.184314f, 0.184314f},
    {"Khaki", 0.623529f, 0.623529f, 0.372549f},
    {"LightBlue", 0.74902f, 0.847059f, 0.847059f},
    {"LightSteelBlue", 0.560784f, 0.560784f, 0.737255f},
    {"LimeGreen", 0.196078f, 0.8f, 0.196078f},
    {"Maroon", 0.556863f, 0.137255f, 0.419608f},
    {"MediumAquamarine", 0.196078f, 0.8f, 0.6f},
    {"MediumBlue", 0.196078f, 0.196078f, 0.8f},
    {"MediumForestGreen", 0.419608f, 0.556863f, 0.137255f},
    {"MediumGoldenrod", 0.917647f, 0.917647f, 0.678431f},
    {"MediumOrchid", 0.576471f, 0.439216f, 0.858824f},
    {"MediumSeaGreen", 0.258824f, 0.435294f, 0.258824f},
    {"MediumSlateBlue", 0.498039f, 1.0f, 0.0f},
    {"MediumSpringGreen", 0.498039f, 1.0f, 0.0f},
    {"MediumTurquoise", 0.439216f, 0.858824f, 0.858824f},
    {"MediumVioletRed", 0.858824f, 0.439216f, 0.576471f},
    {"MidnightBlue", 0.184314f, 0.184314f, 0.309804f},
    {"Navy", 0.137255f, 0.137255f, 0.556863f},
    {"NavyBlue", 0.137255f, 0.137255f, 0.556863f},
    {"Orange", 1.0f, 0.5f, 0.0f},
    {"OrangeRed", 1.0f, 0.25f, 0.0f},
    {"Orchid", 0.858824f, 0.439216f, 0.858824f},
    {"PaleGreen", 0.560784f, 0.737255f, 0.560784f},
    {"Pink", 0.737255f, 0.560784f, 0.560784f},
    {"Plum", 0.917647f, 0.678431f, 0.917647f},
    {"Salmon", 0.435294f, 0.258824f, 0.258824f},
    {"SeaGreen", 0.137255f, 0.556863f, 0.419608f},
    {"Sienna", 0.556863f, 0.419608f, 0.137255f},
    {"SkyBlue", 0.196078f, 0.6f, 0.8f},
    {"SlateBlue", 0.0f, 0.498039f, 1.0f},
    {"SpringGreen", 0.0f, 1.0f, 0.498039f},
    {"SteelBlue", 0.137255f, 0.419608f, 0.556863f},
    {"Tan", 0.858824f, 0.576471f, 0.439216f},
    {"Thistle", 0.847059f, 0.74902f, 0.847059f},
    {"Turquoise", 0.678431f, 0.917647f, 0.917647f},
    {"Violet", 0.309804f, 0.184314f, 0.309804f},
    {"VioletRed", 0.8f, 0.196078f, 0.6f},
    {"Wheat", 0.847059f, 0.847059f, 0.74902f},
    {"YellowGreen", 0.6f, 0.8f, 0.196078f},
    {"SummerSky", 0.22f, 0.69f, 0.87f},
    {"RichBlue", 0.35f, 0.35f, 0.67f},
    {"Brass", 0.71f, 0.65f, 0.26f},
    {"Copper", 0.72f, 0.45f, 0.2f},
    {"Bronze", 0.55f, 0.47f, 0.14f},
    {"Bronze2", 0.65f, 0.49f, 0.24f},
    {"Silver", 0.9f, 0.91f, 0.98f},
    {"BrightGold", 0.85f, 0.85f, 0.1f},
    {"OldGold", 0.81f, 0.71f, 0.23f},
    {"Feldspar", 0.82f, 0.57f, 0.46f},
    {"Quartz", 0.85f, 0.85f, 0.95f},
    {"Mica", 0.0f, 0.0f, 0.0f},
    {"NeonPink", 1.0f, 0.43f, 0.78f},
    {"DarkPurple", 0.53f, 0.12f, 0.47f},
    {"NeonBlue", 0.3f, 0.3f, 1.0f},
    {"CoolCopper", 0.85f, 0.53f, 0.1f},
    {"MandarinOrange", 0.89f, 0.47f, 0.2f},
    {"LightWood", 0.91f, 0.76f, 0.65f},
    {"MediumWood", 0.65f, 0.5f, 0.39f},
    {"DarkWood", 0.52f, 0.37f, 0.26f},
    {"SpicyPink", 1.0f, 0.11f, 0.68f},
    {"SemiSweetChoc", 0.42f, 0.26f, 0.15f},
    {"BakersChoc", 0.36f, 0.2f, 0.09f},
    {"Flesh", 0.96f, 0.8f, 0.69f},
    {"NewTan", 0.92f, 0.78f, 0.62f},
    {"NewMidnightBlue", 0.0f, 0.0f, 0.61f},
    {"VeryDarkBrown", 0.35f, 0.16f, 0.14f},
    {"DarkBrown", 0.36f, 0.25f, 0.2f},
    {"DarkTan", 0.59f, 0.41f, 0.31f},
    {"GreenCopper", 0.32f, 0.49f, 0.46f},
    {"DkGreenCopper", 0.29f, 0.46f, 0.43f},
    {"DustyRose", 0.52f, 0.39f, 0.39f},
    {"HuntersGreen", 0.13f, 0.37f, 0.31f},
    {"Scarlet", 0.55f, 0.09f, 0.09f},
    {"Med_Purple", 0.73f, 0.16f, 0.96f},
    {"Light_Purple", 0.87f, 0.58f, 0.98f},
    {"Very_Light_Purple", 0.94f, 0.81f, 0.99f},
    {"", 0.f, 0.f, 0.f},
};

bool FindColourRGB(const std::string& colourName, REAL* rgb)
{
   for (const ColourTableEntry* entry = gColourTable; entry->name[0] != '\0'; ++entry)
      if (colourName == entry->name)
      {
         rgb[0] = entry->red;
         rgb[1] = entry->green;
         rgb[2] = entry->blue;
         return true;
      }
   return false;
}

void InitRGBColourFromTable(const std::string& colourName, REAL* rgb, const std::string& ownerKind,
                            const std::string& ownerName)
{
   if (!FindColourRGB(colourName, rgb))
   {
      WriteConsoleLine("Could not find colour:" + colourName + " for " + ownerKind + " " +
                       ownerName);
      rgb[0] = 1;
      rgb[1] = 1;
      rgb[2] = 1;
   }
   DebugMessage(2, "->RGBColour:" << colourName << rgb[0] << " " << rgb[1] << " " << rgb[2]);
}
} // namespace Quilmore
