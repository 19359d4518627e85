// Writes a scene graph as a scene file: given the root objects, every object
// they reach is written once, the objects it references before it, in the
// engine's record layouts. What the scene objects do not keep (keyframe data,
// external image names, extra user parameters, raw pixel data of packed
// formats) is handed to the writer beside them.
#pragma once

#include "SceneFileWriter.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace m3g {
class Object3D;
class KeyframeSequence;
class Image2D;
} // namespace m3g

namespace zm3g {

class ByteWriter;

// The keyframes of one sequence, as the file stores them.
struct KeyframeData {
    // 0: Float32 values; 2: 16-bit values with a bias and a scale per component.
    int m_Encoding = 0;
    // Times first, then all values, instead of keyframe by keyframe.
    bool m_Bulk = false;
    std::vector<int32_t> m_Times;
    // Keyframe after keyframe, component count values each.
    std::vector<float> m_Values;
};

struct GraphOptions {
    FileOptions m_File;
    // Skinned-mesh palettes carry their at-rest matrices (negative size).
    bool m_BoneMatrices = true;
    // Index buffers use the 32-bit encodings (0 and 128).
    bool m_WideIndices = false;
};

class SceneGraphWriter {
public:
    explicit SceneGraphWriter(const GraphOptions& options = GraphOptions());

    void SetKeyframes(const m3g::KeyframeSequence* sequence, const KeyframeData& data);
    // The image is written with user parameter 900 naming the file whose
    // image stands in for it.
    void SetExternalImageName(const m3g::Image2D* image, const std::string& name);
    // The pixel data of the record as given, for data the image cannot give
    // back: 5-6-5 images made from RGB, 12-byte ATC level headers, and images
    // made from a palette (the palette, then one index per pixel).
    void SetImageData(const m3g::Image2D* image, const std::vector<uint8_t>& pixels,
                      const std::vector<uint8_t>& palette = std::vector<uint8_t>());
    void AddUserParameter(const m3g::Object3D* object, uint32_t id, const std::vector<uint8_t>& value);

    // Writes the objects and all they reach; false (with GetError()) when an
    // object cannot be written.
    bool AddRoot(m3g::Object3D* root);
    const std::string& GetError() const { return m_Error; }

    // The file; empty after an error.
    std::vector<uint8_t> Write() const;
    // The record number given to an object written so far (0 when none).
    uint32_t GetIndex(const m3g::Object3D* object) const;

private:
    // The fields a record shares with its base classes' records.
    void WriteObject3DPart(ByteWriter& out, m3g::Object3D* object,
                           const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& extra);
    void WriteTransformablePart(ByteWriter& out, m3g::Object3D* object);
    void WriteNodePart(ByteWriter& out, m3g::Object3D* object);
    void WriteGroupPart(ByteWriter& out, m3g::Object3D* object);
    void WriteMeshPart(ByteWriter& out, m3g::Object3D* object);
    void WriteIndexPart(ByteWriter& out, m3g::Object3D* object);
    void WriteKeyframes(ByteWriter& out, const KeyframeData& data, int components);

    // The record of an object, by the kind its class is written as; false
    // (with the error set) when it cannot be written. Objects it references
    // get their records first.
    bool WriteRecord(m3g::Object3D* object, Record& record);
    bool WriteAnimationControllerRecord(m3g::Object3D* object, Record& record);
    bool WriteAnimationTrackRecord(m3g::Object3D* object, Record& record);
    bool WriteAppearanceRecord(m3g::Object3D* object, Record& record);
    bool WriteCameraRecord(m3g::Object3D* object, Record& record);
    bool WriteCompositingModeRecord(m3g::Object3D* object, Record& record);
    bool WritePolygonModeRecord(m3g::Object3D* object, Record& record);
    bool WriteGroupRecord(m3g::Object3D* object, Record& record);
    bool WriteWorldRecord(m3g::Object3D* object, Record& record);
    bool WriteImage2DRecord(m3g::Object3D* object, Record& record);
    bool WriteIndexBufferRecord(m3g::Object3D* object, Record& record);
    bool WriteMeshRecord(m3g::Object3D* object, Record& record);
    bool WriteSkinnedMeshRecord(m3g::Object3D* object, Record& record);
    bool WriteTexture2DRecord(m3g::Object3D* object, Record& record);
    bool WriteKeyframeSequenceRecord(m3g::Object3D* object, Record& record);
    bool WriteVertexArrayRecord(m3g::Object3D* object, Record& record);
    bool WriteVertexBufferRecord(m3g::Object3D* object, Record& record);
    bool WriteSubmeshRecord(m3g::Object3D* object, Record& record);

    uint32_t Index(m3g::Object3D* object);
    bool Fail(const std::string& message);

    GraphOptions m_Options;
    SceneFileWriter m_File;
    std::map<const m3g::Object3D*, uint32_t> m_Indexes;
    std::set<const m3g::Object3D*> m_InProgress;
    std::map<const m3g::KeyframeSequence*, KeyframeData> m_Keyframes;
    std::map<const m3g::Image2D*, std::string> m_ExternalNames;
    std::map<const m3g::Image2D*, std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> m_ImageData;
    std::map<const m3g::Object3D*, std::vector<std::pair<uint32_t, std::vector<uint8_t>>>> m_UserParameters;
    std::string m_Error;
};

} // namespace zm3g
