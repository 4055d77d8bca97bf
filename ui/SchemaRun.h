// The converter as one run of the main window sees it: load the schema text, then hand
// out the unit or the tree listing. The program's runs use TXmlSchema; the tests put a
// scripted run in its place.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "model/RunControl.h"
#include "model/XsTree.h"
#include "reader/FetchRoutes.h"

namespace velmora {

class ISchemaRun {
public:
    virtual ~ISchemaRun() = default;
    virtual void LoadNodes(std::string_view Text, std::string_view FileName) = 0;
    virtual std::string GenerateUnit(std::string_view FileName, std::string_view ProgrammerName,
                                     std::string_view CompanyName, const TUnitOptions& Options) = 0;
    virtual std::string NodeTree() = 0;
    // The load and the generation poll Control's cancel request and count into it.
    virtual void SetRunControl(TRunControl* /*Control*/) {}
    // Imported and included URLs go through Routes first (maps, catalogs, the cache).
    virtual void SetFetchRoutes(const TFetchRoutes& /*Routes*/) {}
};

// Creates the object of one run.
using TSchemaRunFactory = std::function<std::unique_ptr<ISchemaRun>()>;

// Runs on a fresh TXmlSchema each.
TSchemaRunFactory XmlSchemaRunFactory();

}  // namespace velmora
