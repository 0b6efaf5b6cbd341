#pragma once

#include <string>
#include <vector>

// Where the engine finds the application: assets, ICU data and the application library.
class EngineProject {
  public:
    // Paths under dataFolder, which must be absolute: a relative one would be resolved against
    // the working directory, where anyone may have planted an application library. An empty
    // folder gives empty paths, which no engine starts from.
    explicit EngineProject(const std::wstring& dataFolder) {
        if (dataFolder.empty()) return;
        assetsPath = dataFolder + L"\\app_assets";
        icuDataPath = dataFolder + L"\\icudtl.dat";
        applicationLibraryPath = dataFolder + L"\\app.so";
    }

    std::wstring assetsPath;
    std::wstring icuDataPath;
    std::wstring applicationLibraryPath;
    std::string entryPointName;
    std::vector<std::string> entryPointArguments;
};
