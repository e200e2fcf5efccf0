#pragma once
// The names of everything the program keeps in its data directory, spelled once. The restore's
// staging folder has the same layout, so it is described by the same type.
#include <filesystem>

namespace kelmora {

struct DataPaths {
    std::filesystem::path data_dir;
    std::filesystem::path db_file;          // "kelmora.db"
    std::filesystem::path images_dir;       // "images": progress and notes images
    std::filesystem::path logos_dir;        // "logos": project logos
    std::filesystem::path restore_staging;  // "_restore_staging": a restore being applied

    static DataPaths under(const std::filesystem::path& data_dir) {
        return {data_dir, data_dir / "kelmora.db", data_dir / "images", data_dir / "logos",
                data_dir / "_restore_staging"};
    }
};

}  // namespace kelmora
