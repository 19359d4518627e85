// Tests of models read from small databases made in the test: placed
// instances, visibility areas whose cells pair instances with bit codes, and
// the light-probe grid with its bulk data.
#include "qf/prism/Model.h"

#include "qf/prism/Instance.h"
#include "qf/prism/PVS.h"
#include "qf/prism/PrismTestDatabase.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Struct.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace qf::prism {
namespace {

using namespace serialization;
using Stored = serialization::Object;

// Builds small model databases in memory, reads them back and compares the resulting objects with
// what was stored. The constructor declares the stored structs, and the Make helpers nest:
// instances go into cells, cells into areas, and instances and areas into a model, to which a test
// may add a probe grid. Stored objects belong to the database that made them, so each test builds
// everything from one ModelDatabase before calling Read. Some of the data is odd on purpose, to
// pin down what the readers fall back to.
class ModelDatabase : public test::TestDatabase {
public:
    // For models and areas the struct and field names repeat those registered with
    // SetSerializationName and AddStoredField. The cell's fields are the ones DeserializePVSCell
    // asks for, and "lightprobes" is the one OnDeserialized asks for. A rename has to be made on
    // both sides.
    ModelDatabase()
    {
        m_Instance = Db().CreateStruct("Instance");
        m_Instance.AddField("primitive", FieldType(TYPE_OBJECT, 0));
        m_Instance.AddField("material_instance", FieldType(TYPE_OBJECT, 0));
        m_Instance.AddField("name", FieldType(TYPE_CSTRING, 0));
        m_Instance.AddField("geometry_name", FieldType(TYPE_CSTRING, 0));
        m_MaterialInstance = Db().CreateStruct("MaterialInstance");
        m_MaterialInstance.AddField("material", FieldType(TYPE_CSTRING, 0));
        m_Cell = Db().CreateStruct("PVSCell");
        // Lists are stored as references to array objects, so their fields have the same object
        // type as a single reference.
        m_Cell.AddField("instances", FieldType(TYPE_OBJECT, 0));
        m_Cell.AddField("bitcodes", FieldType(TYPE_OBJECT, 0));
        m_Cell.AddField("bounds", FieldType(TYPE_OBJECT, 0));
        m_Area = Db().CreateStruct("PVSArea");
        m_Area.AddField("sector_yaw_slices", FieldType(TYPE_INT32, 0));
        m_Area.AddField("sector_pitch_slices", FieldType(TYPE_INT32, 0));
        m_Area.AddField("cells", FieldType(TYPE_OBJECT, 0));
        m_Model = Db().CreateStruct("Model");
        m_Model.AddField("instances", FieldType(TYPE_OBJECT, 0));
        m_Model.AddField("pvs_areas", FieldType(TYPE_OBJECT, 0));
        m_Model.AddField("lightprobes", FieldType(TYPE_OBJECT, 0));
    }

    // Its primitive is an object of another class and its material instance
    // names a material nobody registered: both read as none.
    Stored MakeInstance(const char* name)
    {
        Stored instance = Db().CreateObject(m_Instance);
        instance.Set("primitive", Db().CreateObject(m_Area));
        Stored materialInstance = Db().CreateObject(m_MaterialInstance);
        materialInstance.Set("material", "unregistered");
        instance.Set("material_instance", materialInstance);
        instance.Set("name", name);
        // The geometry name is derived from the name, "chair" giving "chair_mesh", so a test can
        // tell whether the two strings were swapped.
        instance.Set("geometry_name", (std::string(name) + "_mesh").c_str());
        return instance;
    }

    // Keeps the order of the vector, which the tests rely on when they look entries up by index.
    // An empty vector gives an array of size 0.
    Array MakeList(const std::vector<Stored>& objects)
    {
        Array list = Db().CreateArray(FieldType(TYPE_OBJECT, 0), int(objects.size()));
        for (size_t i = 0; i < objects.size(); ++i)
            list.Set(int(i), objects[i]);
        return list;
    }

    // The two lists may differ in length; each array takes its own size, which lets a test check
    // how the reader pairs them.
    Stored MakeCell(const std::vector<Stored>& instances, const std::vector<uint32_t>& bitcodes)
    {
        Stored cell = Db().CreateObject(m_Cell);
        cell.Set("instances", MakeList(instances));
        Array codes = Db().CreateArray(FieldType(TYPE_UINT32, 0), int(bitcodes.size()));
        for (size_t i = 0; i < bitcodes.size(); ++i)
            codes.Set(int(i), bitcodes[i]);
        cell.Set("bitcodes", codes);
        std::vector<Stored> points;
        for (int i = 0; i < 3; ++i) {
            // Made without a struct, so each point has just the fields set on it and the last one
            // can go without z. The points are (0.5, 1.5, 2.5), (1.5, 2.5, 3.5) and (2.5, 3.5, no
            // z).
            Stored point = Db().CreateObject();
            point.Set("x", float(i) + 0.5f);
            point.Set("y", float(i) + 1.5f);
            if (i != 2) // the last point lacks z, which reads as 0
                point.Set("z", float(i) + 2.5f);
            points.push_back(point);
        }
        cell.Set("bounds", MakeList(points));
        return cell;
    }

    Stored MakeArea(const std::vector<Stored>& cells)
    {
        Stored area = Db().CreateObject(m_Area);
        // The two slice counts differ from each other and from the default of 0, so a swapped or
        // unread field shows up.
        area.Set("sector_yaw_slices", 8);
        area.Set("sector_pitch_slices", 4);
        area.Set("cells", MakeList(cells));
        return area;
    }

    Stored MakeModel(const std::vector<Stored>& instances, const std::vector<Stored>& areas)
    {
        Stored model = Db().CreateObject(m_Model);
        model.Set("instances", MakeList(instances));
        model.Set("pvs_areas", MakeList(areas));
        return model;
    }

    // The numbers agree with each other: 3 by 2 makes the 6 bytes of "cells", and 2 probes with a
    // stride of 12 make the 24 bytes of "probes". The reader does not compare them; it takes
    // counts and bulk items as they are stored.
    Stored MakeProbes(float gridSize)
    {
        Stored probes = Db().CreateObject();
        probes.Set("grid_size", gridSize);
        probes.Set("grid_width", 3);
        probes.Set("grid_height", 2);
        probes.Set("grid_min_x", -4.0f);
        probes.Set("grid_min_z", -6.0f);
        probes.Set("probe_stride", 12);
        probes.Set("probe_count", 2);
        SetBulk(probes, "probes", std::vector<uint8_t>(24, 7));
        SetBulk(probes, "cells", std::vector<uint8_t>(6, 1));
        probes.Set("indices", 5); // not a bulk item: read as empty
        return probes;
    }

private:
    Struct m_Instance;
    Struct m_MaterialInstance;
    Struct m_Cell;
    Struct m_Area;
    Struct m_Model;
};

TEST(PrismModel, ReadsInstancesAndVisibilityCellsAsPairs)
{
    ModelDatabase db;
    const Stored chair = db.MakeInstance("chair");
    const Stored table = db.MakeInstance("table");
    const Stored lamp = db.MakeInstance("lamp");
    // Three instances and five bit codes give three pairs; more instances
    // than codes keep the pairs both have; an element that is not an
    // instance gives a pair with no instance.
    const Stored threeOfFive = db.MakeCell({chair, table, lamp}, {0x1, 0x2, 0x4, 0x8, 0x10});
    // The shorter list has two entries, so chair is dropped. The area in second place is no
    // Instance, yet its code 0x3 is kept beside a null. 0x80000000 checks that the top bit of a
    // code survives.
    const Stored twoOfThree = db.MakeCell({lamp, db.MakeArea({}), chair}, {0x80000000u, 0x3});
    const Stored model = db.MakeModel({chair, table, lamp}, {db.MakeArea({threeOfFive, twoOfThree})});

    const Ref<Model> read = db.Read<Model>(model);
    // Assertions rather than expectations guard each pointer and size used afterwards, so a failed
    // read ends the test instead of dereferencing null.
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->m_Instances.size(), 3u);
    const Instance* first = read->GetInstance(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(first->m_Name.c_str()), "chair");
    EXPECT_EQ(std::string(first->m_GeometryName.c_str()), "chair_mesh");
    EXPECT_EQ(first->GetPrimitive(), nullptr);
    EXPECT_EQ(first->GetMaterialInstance(), nullptr);
    // Index 3 is one past the last of the three instances.
    EXPECT_EQ(read->GetInstance(3), nullptr);

    const PVSArea* area = read->GetPVSArea(0);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->m_SectorYawSlices, 8);
    EXPECT_EQ(area->m_SectorPitchSlices, 4);
    ASSERT_EQ(area->m_Cells.size(), 2u);

    struct Case {
        std::vector<const Instance*> instances;
        std::vector<uint32_t> codes;
    };
    // The expected pointers come from the model's own list, so the comparison also proves that a
    // cell and the model share one Instance for the same stored object instead of each getting a
    // copy.
    const Case expected[] = {
        {{read->GetInstance(0), read->GetInstance(1), read->GetInstance(2)}, {0x1, 0x2, 0x4}},
        {{read->GetInstance(2), nullptr}, {0x80000000u, 0x3}},
    };
    for (size_t c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        const auto* cell = dynamic_cast<const PVSCell*>(area->m_Cells[c].get());
        ASSERT_NE(cell, nullptr);
        ASSERT_EQ(cell->m_Instances.size(), expected[c].codes.size());
        for (size_t i = 0; i < cell->m_Instances.size(); ++i) {
            EXPECT_EQ(cell->m_Instances[i].first.get(), expected[c].instances[i]) << i;
            EXPECT_EQ(cell->m_Instances[i].second, expected[c].codes[i]) << i;
        }
        // One axis is checked on each point: x of the first is 0 + 0.5, y of the second is 1 +
        // 1.5, and z of the third is the missing field that reads as 0.
        EXPECT_EQ(cell->m_Bounds[0].getX(), 0.5f);
        EXPECT_EQ(cell->m_Bounds[1].getY(), 2.5f);
        EXPECT_EQ(cell->m_Bounds[2].getZ(), 0.0f);
        // DeserializePVSCell puts nothing into this list.
        EXPECT_TRUE(cell->m_Extra.empty());
    }
    // The model has no light probes.
    EXPECT_EQ(read->m_ProbeCount, 0);
}

TEST(PrismModel, LightProbeGridKeepsItsDatabaseAndTheReciprocalOfTheCellSize)
{
    ModelDatabase db;
    Stored model = db.MakeModel({}, {});
    model.Set("lightprobes", db.MakeProbes(2.0f));
    Ref<Model> read = db.Read<Model>(model);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_ProbeCellSize, 2.0f);
    // 1 / 2 is exact in binary floating point, so plain equality is enough here and for the other
    // values of this grid.
    EXPECT_EQ(read->m_ProbeCellSizeReciprocal, 0.5f);
    EXPECT_EQ(read->m_ProbeGridWidth, 3);
    EXPECT_EQ(read->m_ProbeGridHeight, 2);
    EXPECT_EQ(read->m_ProbeGridMinX, -4.0f);
    EXPECT_EQ(read->m_ProbeGridMinZ, -6.0f);
    EXPECT_EQ(read->m_ProbeStride, 12);
    EXPECT_EQ(read->m_ProbeCount, 2);
    EXPECT_EQ(read->m_Probes.GetSize(), 24u);
    EXPECT_EQ(read->m_ProbeCells.GetSize(), 6u);
    // "indices" was stored as the number 5, and a field that is no bulk item gives an empty one.
    EXPECT_EQ(read->m_ProbeIndices.GetSize(), 0u);
    // Compares addresses: the model holds the very database it was read from, not a copy.
    EXPECT_EQ(read->m_ProbeDatabase.get(), &db.Db());
}

TEST(PrismModel, NegativeProbeCountsAndSizesReadAsZero)
{
    ModelDatabase db;
    Stored model = db.MakeModel({}, {});
    Stored probes = db.MakeProbes(2.0f);
    // These four fields are the ones read through ReadCount, which raises -3 to 0. The grid's
    // float fields are read as stored, so a minimum of -4 stays negative.
    for (const char* field : {"grid_width", "grid_height", "probe_stride", "probe_count"})
        probes.Set(field, -3);
    model.Set("lightprobes", probes);
    const Ref<Model> read = db.Read<Model>(model);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_ProbeGridWidth, 0);
    EXPECT_EQ(read->m_ProbeGridHeight, 0);
    EXPECT_EQ(read->m_ProbeStride, 0);
    EXPECT_EQ(read->m_ProbeCount, 0);
}

TEST(PrismModel, AProbeGridWithoutAUsableCellSizeHasAReciprocalOfZero)
{
    // Dividing by such a size would send every position to an infinite or
    // undefined cell.
    for (float size : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()}) {
        ModelDatabase db;
        Stored model = db.MakeModel({}, {});
        model.Set("lightprobes", db.MakeProbes(size));
        const Ref<Model> read = db.Read<Model>(model);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->m_ProbeCellSizeReciprocal, 0.0f) << size;
    }
}

} // namespace
} // namespace qf::prism
