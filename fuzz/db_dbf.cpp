// Fuzzes the .dbf reader: any bytes as a table file (with no index file
// beside it), read whole and then written to. The input is the table, then,
// after "ZDBT", its memo file; a table with memo fields that comes without
// one gets an empty memo file, so that it is read, not refused for the file
// it lacks.
#include <string_view>

#include "DbFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const std::string_view input(reinterpret_cast<const char*>(Data), Size);
    const size_t cut = input.find("ZDBT");
    const std::string_view dbf = input.substr(0, cut);
    TMemoryFs fs;
    fs.Put("/m/t.dbf", std::string(dbf));
    if (cut != std::string_view::npos) fs.Put("/m/t.dbt", std::string(input.substr(cut + 4)));
    else if (DbfHasMemoFields(dbf)) fs.Put("/m/t.dbt", EmptyMemoFile(dbf));
    try {
        auto table = TDbfTable::Open("/m/t.dbf", dbfReadWrite, &fs);
        ReadEverything(*table);
        std::vector<char> buffer(size_t(table->RecordLength()));
        table->BlankRecord(buffer.data());
        table->Append(buffer.data());
        if (table->PhysicalCount() > 1) table->Delete(1);
        table->Flush();
        table->CheckTags();
    } catch (const EDatabaseError&) {
    }
    return 0;
}
