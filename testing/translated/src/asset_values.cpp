/*
 * Builds the list of constants that the asset, colour and rotation routines read from the game
 * image, each entry an address, a value, a size and its reason. It only returns the list; a caller
 * plants it in RDRAM.
 */
#include "aesk_testing/translated/asset_values.h"

#include "records/assets.h"
#include "records/math_constants.h"
#include "records/textures.h"

namespace translated::testing {

std::vector<GameDatum> asset_values() {
    using namespace translated::records;
    std::vector<GameDatum> d;
    // The text is packed with its first character in the top byte: 25 73 is %s, 2E the dot, 74 78
    // 66 txf, and zeros fill the rest.
    d.push_back({AssetData::texture_name_format, 0x25732E7478660000ull, 8, "\"%s.txf\": the texture file of an asset"});
    d.push_back({AssetData::model_name_format, 0x25732E6D64660000ull, 8, "\"%s.mdf\": the model file of an asset"});
    d.push_back(float_datum(AssetData::colour_limit, 255.0f, "a colour product at 255 or more is 255"));
    d.push_back(float_datum(AssetData::colour_threshold, 2147483648.0f, "2^31: the unsigned conversion's threshold"));
    d.push_back(float_datum(identity43_one, 1.0f, "the identity's one"));
    d.push_back(float_datum(apply_quaternion_constants.numerator, 2.0f, "a rotation's 2 over the squared norm"));
    d.push_back(float_datum(apply_quaternion_constants.diagonal_one, 1.0f, "the rotation's diagonal one"));
    d.push_back(float_datum(descriptor_reset_float, 1.5f, "the parameter a reset descriptor takes"));
    return d;
}

}  // namespace translated::testing
