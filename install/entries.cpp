// The table of INSTALL's entries, and the work of the entries that copy:
// the copy lists of the entries that only copy, the VersaCAD box, and the
// CADKEY and DataCAD driver programs and tables.  The ADI entries' routines
// are in launch.cpp.
#include "install/entries.h"

#include "install/files.h"
#include "install/menu.h"
#include "install/paths.h"
#include "install/screen.h"
#include "install/texts.h"
#include "rt/console.h"
#include "rt/io.h"
#include "rt/string.h"

namespace install {

namespace {

// Configuration programs: the first name that exists in DestDir, else the
// last.
const char* const CONFIG_GENERIC_CADD[] = {"config.exe", "config.com", "config.bat", "3dconfig", nullptr};
const char* const CONFIG_VERSACAD[] = {"enviro", nullptr};
const char* const CONFIG_CAD[] = {"config", nullptr};                 // CADKEY and DataCAD
const char* const CONFIG_AUTOSHADE[] = {"SHADEQ7.BAT /R", nullptr};  // the launch file with /R
const char* const CONFIG_3DSTUDIO[] = {"3DSQ7.BAT", nullptr};        // the launch file
const char* const CONFIG_MICROSTATION[] = {"usconfig", nullptr};

// Entry n is row n - 1.
const InstallerEntry ENTRIES[] = {
    // destination, source, check file, message when it is missing,
    // routine, configuration program, launch file, display configuration
    /* 1 */ {"C:\\UTIL", "UTILITY", nullptr, nullptr, InstallUtilities, nullptr, nullptr, nullptr},
    /* 2 */ {"C:\\123", "LOTUS123", nullptr, nullptr, InstallLotus, nullptr, nullptr, nullptr},
    /* 3 */ {"C:\\WORD5", "MSWORD", nullptr, nullptr, InstallWord, nullptr, nullptr, nullptr},
    /* 4 */ {"C:\\WP51", "WORDPERF", nullptr, nullptr, InstallWordPerfect, nullptr, nullptr, nullptr},
    /* 5 */ {"C:\\LEVEL2", "GENERIC", nullptr, nullptr, InstallGenericCadd, CONFIG_GENERIC_CADD, nullptr, nullptr},
    /* 6 */ {"C:\\CAD", "CADVANCE", nullptr, nullptr, InstallCadvance, nullptr, nullptr, nullptr},
    /* 7 */ {"C:\\VCAD386", "VERSACAD", nullptr, nullptr, InstallVersaCad, CONFIG_VERSACAD, nullptr, nullptr},
    /* 8 */ {"C:\\CADKEY", "CADKEY", "CADKEY.EXE", "CadKey not found", InstallCadKey, CONFIG_CAD, nullptr, nullptr},
    // DataCAD's files come from CADKEY's source directory.
    /* 9 */ {"C:\\MTEC", "CADKEY", "DCAD.EXE", "DataCad not found", InstallDataCad, CONFIG_CAD, nullptr, nullptr},
    /* 10 */ {"C:\\ACADR12", "ADI42", "ACAD.EXE", "AutoCAD not found", InstallAcadR12, nullptr, "ACADQ7.BAT",
              "ACAD.CFG"},
    // AutoCAD R13 for DOS lives in the DOS subdirectory of its directory.
    /* 11 */ {"C:\\ACADR13", "ADI42", "DOS\\ACAD.EXE", "AutoCAD not found", InstallAcadR13, nullptr,
              "DOS\\ACADQ7.BAT", "DOS\\ACAD.CFG"},
    /* 12 */ {"C:\\SHADE", "ADI42", "SHADE.EXE", "AutoShade not found", InstallAutoShade, CONFIG_AUTOSHADE,
              "SHADEQ7.BAT", nullptr},
    /* 13 */ {"C:\\3DS", "ADI42", "3DS.EXE", "3D Studio not found", Install3DStudio, CONFIG_3DSTUDIO, "3DSQ7.BAT",
              "3DADI.CFG"},
    /* 14 */ {"C:\\USTATION", "PMUSTAT4", nullptr, nullptr, InstallMicroStation4, CONFIG_MICROSTATION, nullptr,
              nullptr},
    /* 15 */ {"C:\\USTATION", "PMUSTAT5", nullptr, nullptr, InstallMicroStation5, CONFIG_MICROSTATION, nullptr,
              nullptr},
};
static_assert(sizeof ENTRIES / sizeof ENTRIES[0] == ENTRY_COUNT, "a row per entry");

struct CopyItem {
    const char* source;  // name on the disk
    const char* dest;    // installed name
};

// Copies the list into `dir`, in order; the first failure ends it.
int16_t copy_list(const CopyItem* items, uint8_t count, const char* dir) {
    for (uint8_t i = 0; i < count; i++)
        if (CopyExpanded(SourceDir, items[i].source, dir, items[i].dest) != 0) return 0;
    return 1;
}

template <uint8_t N>
int16_t copy_list(const CopyItem (&items)[N], const char* dir) {
    return copy_list(items, N, dir);
}

const CopyItem UTILITIES[] = {
    {"VMSEL.EX_", "VMSEL.EXE"},   {"SLEEPON.EX_", "SLEEPON.EXE"}, {"HZTUNE.EX_", "HZTUNE.EXE"},
    {"HZTUNE.CF_", "HZTUNE.CFG"}, {"HZTUNE.IN_", "HZTUNE.INI"},
};
const CopyItem LOTUS[] = {
    {"123D600.DR_", "123D600.DRV"}, {"123D768.DR_", "123D768.DRV"},   {"123S600.DR_", "123S600.DRV"},
    {"123S768.DR_", "123S768.DRV"}, {"123TEXT.DR_", "123TEXT.DRV"},   {"123TXT25.DR_", "123TXT25.DRV"},
    {"123TXT43.DR_", "123TXT43.DRV"},
};
const CopyItem WORD[] = {{"SCREEN.VI_", "SCREEN.VID"}};
const CopyItem WORDPERFECT[] = {{"WPTEXT.VR_", "WPTEXT.VRS"}};
const CopyItem GENERIC_CADD[] = {{"LGEN6Q7.VG_", "LGEN6Q7.VGD"}, {"SGEN6Q7.VG_", "SGEN6Q7.VGD"}};
const CopyItem CADVANCE[] = {{"CDVK58.DR_", "GS.DRV"}};
const CopyItem VERSACAD[] = {
    {"VC2_K58.CO_", "VC2_K58.COM"}, {"VC3_K58.CO_", "VC3_K58.COM"}, {"REMOVE.EX_", "REMOVE.EXE"},
    {"VCAD386.CF_", "ENVIRO.CFG"},  {"VCAD386.BA_", "VCAD386.BAT"}, {"VCAD70.BA_", "VCAD70.BAT"},
};
const CopyItem MICROSTATION4[] = {
    {"MGL4Q7.E_P", "MGL4Q7.EXP"}, {"MGL4Q7.MG_", "MGL4Q7.MGL"}, {"MGL4Q7.MA_", "MGL4Q7.MA"},
};
const CopyItem MICROSTATION5[] = {
    {"MGL5Q7.MG_", "MGL5Q7.MGL"}, {"MGL5Q7.MA_", "MGL5Q7.MA"}, {"MGL5Q7.DL_", "MGL5Q7.DLM"},
};

// MicroStation keeps its drivers in the DRIVERS subdirectory.
int16_t install_microstation(const CopyItem* items, uint8_t count) {
    char drivers[PATH_SIZE];
    rt::mkdir(DestDir);
    JoinPath(drivers, DestDir, "DRIVERS");
    rt::mkdir(drivers);
    return copy_list(items, count, drivers);
}

}  // namespace

int16_t InstallUtilities() {
    rt::mkdir(DestDir);
    return copy_list(UTILITIES, DestDir);
}
int16_t InstallLotus() { return copy_list(LOTUS, DestDir); }
int16_t InstallWord() { return copy_list(WORD, DestDir); }
int16_t InstallWordPerfect() { return copy_list(WORDPERFECT, DestDir); }
int16_t InstallGenericCadd() { return copy_list(GENERIC_CADD, DestDir); }
int16_t InstallCadvance() { return copy_list(CADVANCE, DestDir); }

int16_t InstallVersaCad() {
    if (!copy_list(VERSACAD, DestDir)) return 0;
    MessageBox(VersaCadBoxText);
    ClearStatus();
    if (rt::getch() == 0) rt::getch();  // an extended key is two bytes
    return 1;
}

int16_t InstallCadKey() {
    if (CopyExpanded(SourceDir, "CK_K58.EX_", DestDir, "CK_K58.EXE") != 0) return 0;
    return MergeDriverTable(DestDir, "GRDEV.DAT", "GRDEV.BAK", "GRDEV.DA_", "GRDEV.$$$") ? 1 : 0;
}

int16_t InstallDataCad() {
    char drv[PATH_SIZE];
    JoinPath(drv, DestDir, "DRV");
    if (CopyExpanded(SourceDir, "CK_K58.EX_", drv, "CK_K58.EXE") != 0) return 0;
    if (CopyExpanded(SourceDir, "DL_K58.EX_", drv, "DL_K58.EXE") != 0) return 0;
    if (!MergeDriverTable(drv, "DRIVERS.GD2", "DRIVER2.BAK", "DRIVERS.G_2", "DRIVERS.$$$")) return 0;
    return MergeDriverTable(drv, "DRIVERS.GD4", "DRIVER4.BAK", "DRIVERS.G_4", "DRIVERS.$$$") ? 1 : 0;
}

int16_t InstallMicroStation4() { return install_microstation(MICROSTATION4, sizeof MICROSTATION4 / sizeof *MICROSTATION4); }
int16_t InstallMicroStation5() { return install_microstation(MICROSTATION5, sizeof MICROSTATION5 / sizeof *MICROSTATION5); }

const InstallerEntry* FindEntry(uint8_t entry) {
    return entry >= 1 && entry <= ENTRY_COUNT ? &ENTRIES[entry - 1] : nullptr;
}

int16_t RunEntryWork(uint8_t entry) {
    const InstallerEntry* e = FindEntry(entry);
    return e ? e->routine() : 0;
}

}  // namespace install
