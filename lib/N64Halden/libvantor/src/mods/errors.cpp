#include "vantor/mods/errors.h"

namespace vantor::mods {

std::string mod_open_error_to_string(ModOpenError error) {
    switch (error) {
        case ModOpenError::Good: return "Good";
        case ModOpenError::DoesNotExist: return "Mod does not exist";
        case ModOpenError::NotAFileOrFolder: return "Mod is not a file or folder";
        case ModOpenError::FileError: return "Error reading mod file(s)";
        case ModOpenError::InvalidZip: return "Mod is an invalid zip file";
        case ModOpenError::NoManifest: return "Mod is missing a mod.json";
        case ModOpenError::FailedToParseManifest: return "Failed to parse mod's mod.json";
        case ModOpenError::InvalidManifestSchema: return "Mod's mod.json has an invalid schema";
        case ModOpenError::IncorrectManifestFieldType: return "Incorrect type for field in mod.json";
        case ModOpenError::MissingConfigSchemaField: return "Missing required field in config schema in mod.json";
        case ModOpenError::IncorrectConfigSchemaType: return "Incorrect type for field in config schema in mod.json";
        case ModOpenError::InvalidConfigSchemaDefault: return "Invalid default for option in config schema in mod.json";
        case ModOpenError::InvalidVersionString: return "Invalid version string in mod.json";
        case ModOpenError::InvalidMinimumVantorVersionString: return "Invalid minimum vantor version string in mod.json";
        case ModOpenError::InvalidDependencyString: return "Invalid dependency string in mod.json";
        case ModOpenError::MissingManifestField: return "Missing required field in mod.json";
        case ModOpenError::DuplicateMod: return "Duplicate mod found";
        case ModOpenError::WrongGame: return "Mod is for a different game";
    }
    return "Unknown mod opening error: " + std::to_string(static_cast<std::int32_t>(error));
}

std::string mod_load_error_to_string(ModLoadError error) {
    switch (error) {
        case ModLoadError::Good: return "Good";
        case ModLoadError::InvalidGame: return "Invalid game";
        case ModLoadError::MinimumVantorVersionNotMet: return "Mod requires a newer version of this project";
        case ModLoadError::MissingDependency: return "Missing dependency";
        case ModLoadError::WrongDependencyVersion: return "Wrong dependency version";
        case ModLoadError::FailedToLoadCode: return "Failed to load mod code";
    }
    return "Unknown mod loading error " + std::to_string(static_cast<std::int32_t>(error));
}

std::string code_mod_load_error_to_string(CodeModLoadError error) {
    switch (error) {
        case CodeModLoadError::Good: return "Good";
        case CodeModLoadError::InternalError: return "Code mod loading internal error";
        case CodeModLoadError::HasSymsButNoBinary: return "Mod has a symbol file but no binary file";
        case CodeModLoadError::HasBinaryButNoSyms: return "Mod has a binary file but no symbol file";
        case CodeModLoadError::FailedToParseSyms: return "Failed to parse mod symbol file";
        case CodeModLoadError::MissingDependencyInManifest:
            return "Dependency is present in mod symbols but not in the manifest";
        case CodeModLoadError::FailedToLoadOfflineLibrary: return "Failed to load offline mod library";
        case CodeModLoadError::FailedToLoadNativeLibrary: return "Failed to load mod library";
        case CodeModLoadError::FailedToFindNativeExport: return "Failed to find native export";
        case CodeModLoadError::FailedToTranslate: return "Failed to zoveroile mod";
        case CodeModLoadError::InvalidReferenceSymbol: return "Reference symbol does not exist";
        case CodeModLoadError::InvalidImport: return "Imported function not found";
        case CodeModLoadError::InvalidCallbackEvent: return "Event for callback not found";
        case CodeModLoadError::InvalidFunctionReplacement: return "Function to be replaced does not exist";
        case CodeModLoadError::HooksUnavailable: return "Function hooks are currently unavailable in this project";
        case CodeModLoadError::InvalidHook: return "Function to be hooked does not exist";
        case CodeModLoadError::CannotBeHooked: return "Function is not hookable";
        case CodeModLoadError::FailedToFindReplacement: return "Failed to find replacement function";
        case CodeModLoadError::BaseVantorConflict:
            return "Attempted to replace a function that's been patched by the base vantor";
        case CodeModLoadError::ModConflict: return "Conflicts with other mod";
        case CodeModLoadError::DuplicateExport: return "Duplicate exports in mod";
        case CodeModLoadError::OfflineModHooked: return "Offline zoveroiled mod has a function hooked by another mod";
        case CodeModLoadError::NoSpecifiedApiVersion: return "Mod DLL does not specify an API version";
        case CodeModLoadError::UnsupportedApiVersion: return "Mod DLL has an unsupported API version";
    }
    // Never produced; named like the other two so a log still tells the value.
    return "Unknown code mod loading error: " + std::to_string(static_cast<std::int32_t>(error));
}

}  // namespace vantor::mods
