// Test support for Zeb model assembly: appearance databases written below a
// "/published" of the caller's, and the Zeb model files and appearance
// textures served by a tree cache; an adult female with every part type.
// Shared by the assembly's tests, its fuzz target and its benchmarks.
#pragma once

#include "world/model/MAZModelAssembly.h"
#include "world/model/ModelTestSupport.h"

#include "maz/MAZDescription.h"
#include "maz/MAZModelFactory.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "qf/serialization/Struct.h"
#include "symbols/SymbolConstant.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qf::app::test {

// Builds the input a Zeb model assembly needs, without shipped assets. ShipMeshGroups and
// ShipParts write databases to disk and hand their paths to the factory, while ShipZeb and
// ShipTexture put functions into the cache's file table that yield objects when called.
// ShipAdultFemale runs these for one complete model, and AdultFemale returns a description whose
// names match its rows. The names tie the pieces together: a base model names its mesh group, a
// group its model files, a part its base model and mesh id. TextureOn closes the loop by telling
// which shipped texture ended up on a submesh.
struct MAZMeshGroupRow {
    const char* m_Name;
    const char* m_Base;
    std::initializer_list<const char*> m_Meshes;
};

// m_Group has to equal the m_Name of a mesh group row for the two to be linked; ShipMeshGroups
// writes both as given and does not check it.
struct MAZBaseModelRow {
    const char* m_Name;
    const char* m_Group;
};

// One part record: its struct (the part type), name, mesh id, texts
// (textures and the effect type) and colours (name and texture each).
struct MAZPartRow {
    const char* m_Type;
    const char* m_Name;
    const char* m_MeshID;
    // Each pair is a field name and its text. The field name should be one of the text fields
    // ShipParts declares, such as "head_texture", and every pair but "type" also gets an image
    // served under its text.
    std::vector<std::pair<const char*, const char*>> m_Texts;
    std::vector<std::pair<const char*, const char*>> m_Colors;
    // Rows are filled by position, so a row that sets the mapping has to spell out the overlay
    // first, as the "glow" row does with false, 2.
    bool m_Overlay = false;
    // The stored mapping: an index into the database's "TexCoordMappings",
    // which lists "Right", "Mirrored" and "Left" in that order.
    int m_Mapping = 1;
};

class MAZModelFiles {
public:
    // Both arguments are kept by reference, so the cache and the factory have to outlive this
    // object.
    MAZModelFiles(TreeCache& cache, MAZModelFactory& factory) : m_Cache(cache), m_Factory(factory) {}

    // Writes the groups and base models to "/published/data/<file>.sb" and
    // adds the database to the factory.
    bool ShipMeshGroups(std::initializer_list<MAZMeshGroupRow> groups, std::initializer_list<MAZBaseModelRow> bases,
                        const char* file = "maz_mesh_groups")
    {
        using serialization::FieldType;
        serialization::Database database;
        serialization::Object root = database.GetRoot();
        serialization::Array groupArray =
            root.GetOrCreateArray("mesh_groups", FieldType(serialization::TYPE_OBJECT, 0), int(groups.size()));
        // The arrays are created at their final size, and the counter gives each row its slot in
        // list order. The same counter is set back to 0 for the base models below.
        int index = 0;
        for (const MAZMeshGroupRow& row : groups) {
            serialization::Object group = groupArray.GetOrCreateObject(index++);
            group.Set("name", Symbol(row.m_Name));
            group.Set("base", Symbol(row.m_Base));
            serialization::Array meshes =
                group.GetOrCreateArray("meshes", FieldType(serialization::TYPE_OBJECT, 0), int(row.m_Meshes.size()));
            int meshIndex = 0;
            for (const char* path : row.m_Meshes)
                meshes.GetOrCreateObject(meshIndex++).Set("path", CString(path));
        }
        serialization::Array baseArray =
            root.GetOrCreateArray("basemodels", FieldType(serialization::TYPE_OBJECT, 0), int(bases.size()));
        index = 0;
        for (const MAZBaseModelRow& row : bases) {
            serialization::Object base = baseArray.GetOrCreateObject(index++);
            base.Set("name", Symbol(row.m_Name));
            base.Set("mesh_group", Symbol(row.m_Group));
        }
        const std::string path = std::string("/published/data/") + file + ".sb";
        // The file has to be on disk before its path goes to the factory. When the save fails the
        // factory is left as it was and the caller gets false.
        if (!database.Save(CString(path.c_str())))
            return false;
        m_Factory.AddDatabase(CString(path.c_str()));
        return true;
    }

    // The parts of a base model, in "/published/data/maz_<base model>.sb"
    // (or "<file>.sb"); every texture they name is served.
    bool ShipParts(const char* baseModel, const std::vector<MAZPartRow>& rows, const char* file = nullptr)
    {
        using serialization::FieldType;
        const FieldType objects(serialization::TYPE_OBJECT, 0);
        serialization::Database database;
        // A part stores its mapping as a number, and this list gives the number its meaning: the
        // default 1 is "Mirrored", and the 2 of the "glow" row is "Left". Reordering the entries
        // changes what each row means.
        serialization::Array mappings = database.CreateArray(FieldType(serialization::TYPE_STRING, 0), 3);
        mappings.Set(0, "Right");
        mappings.Set(1, "Mirrored");
        mappings.Set(2, "Left");
        database.CreateEnumWithArray("TexCoordMappings", mappings.GetObjectIndex());
        // The struct definitions made so far, by part type, so that two rows of one type, such as
        // the two "Eye" rows, share one definition in the database.
        std::map<std::string, serialization::Struct> structs;
        // Starts empty and grows by one for each row at the end of the loop.
        serialization::Array parts = database.GetRoot().GetOrCreateArray("parts", objects, 0);
        for (const MAZPartRow& row : rows) {
            auto found = structs.find(row.m_Type);
            if (found == structs.end()) {
                // Each type gets the same full set of fields, whether its rows use them or not. A
                // "Torso" part therefore has a "head_texture" field too, which its row simply
                // leaves unset.
                serialization::Struct definition = database.CreateStruct(row.m_Type);
                for (const char* symbolField : {"basemodel", "name", "mesh_user_id"})
                    definition.AddField(symbolField, FieldType(serialization::TYPE_SYMBOL, 0));
                for (const char* textField :
                     {"texture", "head_texture", "torso_texture", "legs_texture", "feet_texture", "type"})
                    definition.AddField(textField, FieldType(serialization::TYPE_STRING, 0));
                definition.AddField("overlay", FieldType(serialization::TYPE_BOOL, 0));
                definition.AddField("tex_coord_mapping", FieldType(serialization::TYPE_INT32, 0));
                definition.AddField("colors", objects);
                found = structs.emplace(row.m_Type, definition).first;
            }
            // The part is made outside the array, from its type's struct, and becomes reachable
            // from the root only when it is put into "parts" at the end of the pass.
            serialization::Object part = database.CreateObject(found->second);
            part.Set("basemodel", Symbol(baseModel));
            part.Set("name", Symbol(row.m_Name));
            part.Set("mesh_user_id", Symbol(row.m_MeshID));
            for (const auto& [key, text] : row.m_Texts) {
                part.Set(key, CString(text));
                // "type" holds the kind of an effect, such as "Head", and not a file name, so no
                // image is served for it.
                if (std::strcmp(key, "type") != 0)
                    ShipTexture(text);
            }
            part.Set("overlay", row.m_Overlay);
            // The cast matches the field's declared TYPE_INT32.
            part.Set("tex_coord_mapping", int32_t(row.m_Mapping));
            serialization::Array colors = part.GetOrCreateArray("colors", objects, int(row.m_Colors.size()));
            for (size_t i = 0; i < row.m_Colors.size(); ++i) {
                // A colour is an object without a struct of its own: just a name and the texture
                // that the name selects.
                serialization::Object color = database.CreateObject();
                color.Set("name", Symbol(row.m_Colors[i].first));
                color.Set("texture", CString(row.m_Colors[i].second));
                ShipTexture(row.m_Colors[i].second);
                colors.Set(int(i), color);
            }
            // Appends the part: with Size() 0 the array is resized to 1 and the part goes to slot
            // 0, the next one to slot 1, and so on.
            parts.Resize(parts.Size() + 1);
            parts.Set(parts.Size() - 1, part);
        }
        // With no file given, the base model "adult_female" yields
        // "/published/data/maz_adult_female.sb". A second set of parts for the same base model
        // needs a file name of its own, or it is written to the same path.
        const std::string path =
            std::string("/published/data/") + (file ? std::string(file) : std::string("maz_") + baseModel) + ".sb";
        if (!database.Save(CString(path.c_str())))
            return false;
        m_Factory.AddDatabase(CString(path.c_str()));
        return true;
    }

    // One 2 x 2 image at "/published/textures_maz/<name>".
    void ShipTexture(const std::string& name)
    {
        // An empty text stands for no texture, so nothing is served for it.
        if (name.empty())
            return;
        const std::string path = std::string(MAZModelAssembly::kTextureFolder) + "/" + name;
        // A texture named by several rows keeps its first image. Making another would give one
        // name two images, and the cache and m_Images would no longer hold the one served earlier.
        if (m_Images.count(path))
            return;
        midp::ReferenceCountedPointer<::m3g::Image2D> image(new ::m3g::Image2D(::m3g::Image2D::RGB, 2, 2));
        // This reference keeps the image alive, so the bare address used as the key in
        // m_ImageNames stays valid and cannot be reused by another image.
        m_Images[path] = image;
        m_ImageNames[image.get()] = name;
        // The function holds its own reference and not this object, so it works after this object
        // is gone. Each call returns the same image, which is what lets TextureOn recognise it by
        // address.
        m_Cache.m_Files[path] = [image] {
            return qf::m3g::Object3DVector{midp::ReferenceCountedPointer<::m3g::Object3D>(image.get())};
        };
    }

    // The name of the texture on a unit of the submesh ("" for none).
    std::string TextureOn(const ::m3g::Submesh& submesh, int unit) const
    {
        const auto* appearance = ::m3g::m3g_cast<::m3g::Appearance>(submesh.GetAppearance());
        const ::m3g::Texture2D* texture = appearance ? appearance->GetTexture(unit) : nullptr;
        // An appearance that is absent and a unit that is empty give the same answer.
        if (!texture)
            return "";
        // The image is looked up by address. The result is the bare file name, such as
        // "tee_blue.png", or "?" when a texture is there but its image did not come from
        // ShipTexture.
        const auto found = m_ImageNames.find(texture->GetImage());
        return found == m_ImageNames.end() ? "?" : found->second;
    }

    // A Zeb file at "/published/models/<file>": the floor shadow, a
    // camera-aligned group and a gun effect holding another (before the
    // body: the second appearance pass ends at the body), then a body over
    // "joints" with one submesh per id (one triangle each; "" leaves 0) and SHORT
    // positions at x = 0, 1 and 4 (scale 0.5, bias -1), and hair attachments
    // of both ids and a milk bottle under the skeleton.
    void ShipZeb(const char* file, std::initializer_list<const char*> submeshIDs)
    {
        // The ids are copied into strings because the stored function runs later, when the
        // caller's initializer list may be gone.
        const std::vector<std::string> ids(submeshIDs.begin(), submeshIDs.end());
        // Every call builds a new tree, so changes made to one loaded model do not show in the
        // next. Only the ids are shared between calls.
        m_Cache.m_Files[std::string("/published/models/") + file] = [ids] {
            midp::ReferenceCountedPointer<::m3g::Group> root(AddGroup(nullptr, "zebfile"));
            AddMesh(root.get(), "USERID_MESH_SHADOW_FLOOR", {}, {MakeAppearance()});
            AddGroup(root.get(), nullptr)->SetUserID(USERID_CAMERA_ALIGNED);
            ::m3g::Group* gun = AddGroup(root.get(), "USERID_GHOST_GUN_EFFECT");
            AddGroup(gun, nullptr)->SetUserID(USERID_CAMERA_ALIGNED);
            ::m3g::Group* joints = AddGroup(nullptr, "joints");
            ::m3g::Group* bone = AddGroup(joints, "J_root");
            // The mesh takes "joints" as its skeleton. The group is not added to the root as a
            // child, so a walk reaches the bones and what hangs on them only through the mesh.
            auto* body = new ::m3g::SkinnedMesh(joints, true);
            body->SetName("body");
            root->AddChild(body);
            auto* positions = new ::m3g::VertexArray(3, 3, ::m3g::VertexArray::SHORT);
            // Three vertices of three components. With the scale and bias below, x decodes as 0 *
            // 0.5 - 1 = -1, 1 * 0.5 - 1 = -0.5 and 4 * 0.5 - 1 = 1, so code that forgets either
            // one gets visibly different positions.
            const int16_t values[9] = {0, 0, 0, 1, 0, 0, 4, 0, 0};
            std::memcpy(positions->GetData(), values, sizeof(values));
            const float bias[3] = {-1.0f, 0.0f, 0.0f};
            body->GetVertexBuffer()->SetPositions(positions, 0.5f, bias);
            for (const std::string& id : ids) {
                // One triangle from first index 0 without an index list, so each submesh draws
                // vertices 0, 1 and 2. The submeshes differ by id and appearance, not by shape.
                midp::ReferenceCountedPointer<::m3g::IndexBuffer> triangle(
                    new ::m3g::IndexBuffer(::m3g::IndexBuffer::TRIANGLES, 1, 0));
                midp::ReferenceCountedPointer<::m3g::Submesh> submesh(
                    new ::m3g::Submesh(triangle.get(), MakeAppearance()));
                if (!id.empty())
                    submesh->SetUserID(int(Symbol(id.c_str())));
                body->AddSubmesh(submesh);
            }
            // The hair meshes hang on the bone and are not submeshes of the body, so a part's mesh
            // id may have to be found in the skeleton as well as among the submeshes.
            AddMesh(bone, "USERID_SM_HAIR_SHORT", {}, {MakeAppearance()});
            AddMesh(bone, "USERID_SM_HAIR_LONG", {}, {MakeAppearance()});
            AddMesh(AddGroup(bone, "USERID_MILK_BOTTLE"), "bottle", {}, {MakeAppearance()});
            return qf::m3g::Object3DVector{midp::ReferenceCountedPointer<::m3g::Object3D>(root.get())};
        };
    }

    // The adult female: every part type, a torso with two colours, legs with
    // and without overlay, a head effect mapped on the left. (g++ 12 at -O2
    // takes the rows' nested lists for uninitialised.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
    bool ShipAdultFemale()
    {
        // The list mixes ids that parts name with ids that none does: the eyes, USERID_SM_UNNAMED
        // and the empty one. In turn, the effect's USERID_SM_FX_GLOW and the cap's USERID_SM_CAP
        // name no submesh of this body.
        ShipZeb("adult_female.m3g", {"USERID_SM_HEAD", "USERID_SM_EYE_LEFT", "USERID_SM_EYE_RIGHT",
                                     "USERID_SM_TORSO_TEE", "USERID_SM_TORSO_SCHOOL", "USERID_SM_LEGS_JEANS",
                                     "USERID_SM_LEGS_SKIRT", "USERID_SM_FEET_SNEAKERS", "USERID_SM_HEAD_DEFAULT",
                                     "USERID_SM_UNNAMED", ""});
        // The parts are written only if the mesh groups were, since && stops at the first failure.
        // Eye and skin rows have an empty mesh id and carry textures only, and "defaulthead" has
        // neither texts nor colours. The lone true in the "skirt" row is its overlay flag.
        return ShipMeshGroups({{"adult_female", "", {"adult_female.m3g"}}}, {{"adult_female", "adult_female"}}) &&
               ShipParts("adult_female",
                         {
                             {"Eye", "eye_brown", "", {{"texture", "eye_brown.png"}}, {}},
                             {"Eye", "eye_green", "", {{"texture", "eye_green.png"}}, {}},
                             {"Skin", "skin_light", "",
                              {{"head_texture", "skin_head.png"}, {"torso_texture", "skin_torso.png"},
                               {"legs_texture", "skin_legs.png"}, {"feet_texture", "skin_feet.png"}},
                              {}},
                             {"Hair", "hair_short", "USERID_SM_HAIR_SHORT", {},
                              {{"hair_brown", "hair_brown.png"}, {"hair_black", "hair_black.png"}}},
                             {"Head", "head_round", "USERID_SM_HEAD", {}, {{"head_plain", "head_plain.png"}}},
                             {"Head", "defaulthead", "USERID_SM_HEAD_DEFAULT", {}, {}},
                             {"Torso", "tee", "USERID_SM_TORSO_TEE", {},
                              {{"torso_white", "tee_white.png"}, {"torso_blue", "tee_blue.png"}}},
                             {"Torso", "school", "USERID_SM_TORSO_SCHOOL", {}, {{"torso_navy", "school_navy.png"}}},
                             {"Legs", "jeans", "USERID_SM_LEGS_JEANS", {}, {{"legs_blue", "jeans_blue.png"}}},
                             {"Legs", "skirt", "USERID_SM_LEGS_SKIRT", {}, {{"legs_black", "skirt_black.png"}}, true},
                             {"Feet", "sneakers", "USERID_SM_FEET_SNEAKERS", {},
                              {{"feet_white", "sneakers_white.png"}}},
                             {"Fx", "glow", "USERID_SM_FX_GLOW", {{"type", "Head"}}, {{"fx_gold", "fx_gold.png"}},
                              false, 2},
                             {"Accessory", "cap", "USERID_SM_CAP", {}, {{"cap_red", "cap_red.png"}}},
                         });
    }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

    // The names have to stay in step with the rows of ShipAdultFemale. "torso_blue" is the second
    // colour of "tee", so the expected texture is "tee_blue.png", and code that just took the
    // first colour would show "tee_white.png". The effect and the accessory are not set here.
    static MAZDescription AdultFemale()
    {
        MAZDescription record;
        record.m_Age = MAZDescription::AgeAdult;
        record.m_Sex = Symbol("female");
        record.m_LeftEye = Symbol("eye_brown");
        record.m_RightEye = Symbol("eye_brown");
        record.m_Skin = Symbol("skin_light");
        record.m_Hair = Symbol("hair_short");
        record.m_HairColor = Symbol("hair_brown");
        record.m_Head = Symbol("head_round");
        record.m_HeadColor = Symbol("head_plain");
        record.m_Torso = Symbol("tee");
        record.m_TorsoColor = Symbol("torso_blue");
        record.m_Legs = Symbol("jeans");
        record.m_LegsColor = Symbol("legs_blue");
        record.m_Feet = Symbol("sneakers");
        record.m_FeetColor = Symbol("feet_white");
        return record;
    }

private:
    TreeCache& m_Cache;
    MAZModelFactory& m_Factory;
    // Served images by full path; this is both the check for duplicates and the owner of the
    // images.
    std::map<std::string, midp::ReferenceCountedPointer<::m3g::Image2D>> m_Images;
    // The way back from an image to its file name. It does not own its keys, so an entry is valid
    // only while m_Images holds the same image.
    std::map<const ::m3g::Image2D*, std::string> m_ImageNames;
};

} // namespace qf::app::test
