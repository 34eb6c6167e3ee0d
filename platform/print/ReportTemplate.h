#pragma once
// Report templates in text form: an XML format of our own that describes a
// banded report (page set-up, bands, groups, labels, fields, memos, images,
// lines, shapes, system variables and sub-reports). Data come only from the
// pipelines the caller names: a template refers to them by user name and can
// reach nothing else (no files, no SQL, no scripts). Anything the format does
// not know is refused, naming the element or attribute.
//
//   <report pipeline="Invoice" paper="A4" orientation="portrait"
//           marginLeft="10" marginTop="10" marginRight="10" marginBottom="10">
//     <title height="20"><label left="0" top="0" width="100" height="6" caption="INVOICE" bold="true"/></title>
//     <group field="NUMERO" newPage="false"><header height="8">...</header><footer height="8">...</footer></group>
//     <detail height="5"><field field="DESCRICAO" left="0" top="0" width="80" height="5"/></detail>
//     <summary height="8"><calc field="VALOR" format="#,0.00" .../></summary>
//     <pageFooter height="6"><system type="PageNofM" .../></pageFooter>
//   </report>
//
// Bands: title, pageHeader, columnHeader, detail, subDetail, summary,
// pageFooter, group (header, footer). Components: label, field, calc, memo,
// image, line, shape, system, subreport (a report element's bands inside,
// with its own pipeline) and region. Measures are millimetres.
#include <map>
#include <memory>
#include <string>

#include "platform/print/Report.h"

namespace print {

using TPipelinesByName = std::map<std::string, TDataPipeline*>;

// Builds the report; raises EPrintError for malformed XML, unknown content,
// a measure out of range or a pipeline the caller did not give.
std::unique_ptr<TReport> LoadReportTemplate(const std::string& xml, const TPipelinesByName& pipelines);

// Largest template text accepted, and deepest nesting of sub-reports and regions.
inline constexpr size_t kMaxReportTemplate = 4u * 1024 * 1024;
inline constexpr int kMaxTemplateDepth = 8;

}  // namespace print
