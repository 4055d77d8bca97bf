/*
 * Puts one TXmlSchema behind the run interface: the load fills the schema object, and the unit and
 * tree calls read from that same object, so they belong after the load on the same run.
 */
#include "ui/SchemaRun.h"

#include <algorithm>

#include "generator/UnitAssembly.h"
#include "reader/XmlSchema.h"

namespace velmora {

namespace {

class TXmlSchemaRun final : public ISchemaRun {
public:
    void LoadNodes(std::string_view Text, std::string_view FileName) override { FSchema.LoadNodes(Text, FileName); }
    std::string GenerateUnit(std::string_view FileName, std::string_view ProgrammerName, std::string_view CompanyName,
                             const TUnitOptions& Options) override {
        TUnitOptions options = Options;
        // The caller's limit can only go down here: a limit of 1000 with 400 bytes of room gives
        // 400.
        options.MaxTextBytes = std::min(options.MaxTextBytes, FSchema.UnitTextRoom());
        return velmora::GenerateUnit(FSchema.MainSchema(), FileName, ProgrammerName, CompanyName, options);
    }
    std::string NodeTree() override { return FSchema.NodeTree(); }
    void SetRunControl(TRunControl* Control) override { FSchema.SetRunControl(Control); }
    void SetFetchRoutes(const TFetchRoutes& Routes) override { FSchema.SetFetchRoutes(Routes); }

private:
    TXmlSchema FSchema;
};

}  // namespace

TSchemaRunFactory XmlSchemaRunFactory() {
    // Each call makes a new object, so no run starts with another's schema.
    return [] { return std::make_unique<TXmlSchemaRun>(); };
}

}  // namespace velmora
