#pragma once
// The validation item classes a data string may name. This one list drives, for each class,
// its export key ("STEPExtensionData::<class>"), its tracking, its pointer reader and writer
// and its place among the classes an item pointer may hold; adding a class means adding it here.

#define STEPEXT_VALIDATION_ITEM_CLASSES(ITEM) \
  ITEM(CurveGeomValidationProperties)         \
  ITEM(SurfaceGeomValidationProperties)       \
  ITEM(SolidGeomValidationProperties)         \
  ITEM(PointGeomValidationProperties)         \
  ITEM(BoundingBoxValidationProperties)       \
  ITEM(AssemblyValidationProperties)
