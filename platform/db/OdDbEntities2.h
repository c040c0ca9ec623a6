// More entity kinds: faces, solids, rays, multiline text, modeler bodies, images,
// viewports, leaders, old-style polylines, dimensions and hatches.
#pragma once
#include "db/OdDbEntities.h"

// 3DFACE: four corners (the fourth equal to the third for a triangle), invisible edges.
class OdDbFace : public OdDbEntity {
  ODRX_DECLARE_MEMBERS(OdDbFace);
  ODDB_TABLE_MEMBERS();

 public:
  OdDbFace() = default;
  OdDbFace(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, const OdGePoint3d& d, bool e1 = true,
           bool e2 = true, bool e3 = true, bool e4 = true);
  OdResult getVertexAt(uint16_t i, OdGePoint3d& p) const;
  OdResult setVertexAt(uint16_t i, const OdGePoint3d& p);
  bool isEdgeVisibleAt(uint16_t i) const { assertReadEnabled(); return i < 4 && !(m_invis & (1 << i)); }
  OdResult makeEdgeInvisibleAt(uint16_t i);
  OdResult makeEdgeVisibleAt(uint16_t i);
  OdResult transformBy(const OdGeMatrix3d& m) override;
  OdResult getGeomExtents(OdGeExtents3d& e) const override;

 protected:
  bool subWorldDraw(OdGiWorldDraw* wd) const override;

 public:
  OdGePoint3d m_p0, m_p1, m_p2, m_p3;
  int16_t m_invis = 0;  // 70: bit i hides edge i
};

// SOLID: four corners in object coordinates (drawn in the order 1, 2, 4, 3).
class OdDbSolid : public OdDbEntity {
  ODRX_DECLARE_MEMBERS(OdDbSolid);
  ODDB_TABLE_MEMBERS();

 public:
  OdResult getPointAt(uint16_t i, OdGePoint3d& p) const;
  OdResult setPointAt(uint16_t i, const OdGePoint3d& p);
  OdGeVector3d normal() const { assertReadEnabled(); return m_normal; }
  void setNormal(const OdGeVector3d& n) { assertWriteEnabled(); m_normal = n.normal(); }
  double thickness() const { assertReadEnabled(); return m_thickness; }
  void setThickness(double t) { assertWriteEnabled(); m_thickness = t; }
  OdResult transformBy(const OdGeMatrix3d& m) override;
  OdResult getGeomExtents(OdGeExtents3d& e) const override;

 protected:
  bool subWorldDraw(OdGiWorldDraw* wd) const override;

 public:
  OdGePoint3d m_p0, m_p1, m_p2, m_p3;  // OCS
  double m_thickness = 0;
  OdGeVector3d m_normal{0, 0, 1};
};

class OdDbRay : public OdDbCurve {
  ODRX_DECLARE_MEMBERS(OdDbRay);
  ODDB_TABLE_MEMBERS();

 public:
  OdGePoint3d basePoint() const { assertReadEnabled(); return m_base; }
  void setBasePoint(const OdGePoint3d& p) { assertWriteEnabled(); m_base = p; }
  OdGeVector3d unitDir() const { assertReadEnabled(); return m_dir; }
  void setUnitDir(const OdGeVector3d& v) { assertWriteEnabled(); m_dir = v.normal(); }
  OdResult transformBy(const OdGeMatrix3d& m) override;
  OdResult getGeomExtents(OdGeExtents3d& e) const override { e = OdGeExtents3d(); return eInvalidExtents; }

 protected:
  bool subWorldDraw(OdGiWorldDraw* wd) const override;

 public:
  OdGePoint3d m_base;
  OdGeVector3d m_dir{1, 0, 0};
};

class OdDbXline : public OdDbRay {
  ODRX_DECLARE_MEMBERS(OdDbXline);
  ODDB_TABLE_MEMBERS();

 protected:
  bool subWorldDraw(OdGiWorldDraw* wd) const override;
};

// MTEXT: the contents with their formatting codes, kept as written.
class OdDbMText : public OdDbEntity {
  ODRX_DECLARE_MEMBERS(OdDbMText);
  ODDB_TABLE_MEMBERS();

 public:
  enum AttachmentPoint { kTopLeft = 1, kTopCenter, kTopRight, kMiddleLeft, kMiddleCenter, kMiddleRight,
                         kBottomLeft, kBottomCenter, kBottomRight };
  OdGePoint3d location() const { assertReadEnabled(); return m_location; }
  void setLocation(const OdGePoint3d& p) { assertWriteEnabled(); m_location = p; }
  const std::string& contents() const { assertReadEnabled(); return m_contents; }
  void setContents(const std::string& s) { assertWriteEnabled(); m_contents = s; }
  double textHeight() const { assertReadEnabled(); return m_height; }
  void setTextHeight(double h) { assertWriteEnabled(); m_height = h; }
  double width() const { assertReadEnabled(); return m_width; }
  void setWidth(double w) { assertWriteEnabled(); m_width = w; }
  double rotation() const;
  void setRotation(double a);
  AttachmentPoint attachment() const { assertReadEnabled(); return static_cast<AttachmentPoint>(m_attach); }
  void setAttachment(AttachmentPoint a) { assertWriteEnabled(); m_attach = static_cast<int16_t>(a); }
  OdDbObjectId textStyle() const { assertReadEnabled(); return m_style; }
  void setTextStyle(const OdDbObjectId& id) { assertWriteEnabled(); m_style = id; }
  OdGeVector3d normal() const { assertReadEnabled(); return m_normal; }
  void setNormal(const OdGeVector3d& n) { assertWriteEnabled(); m_normal = n.normal(); }
  // The text without formatting codes.
  std::string text() const;
  OdResult transformBy(const OdGeMatrix3d& m) override;
  OdResult getGeomExtents(OdGeExtents3d& e) const override;

 protected:
  bool subWorldDraw(OdGiWorldDraw* wd) const override;

 public:
  OdGePoint3d m_location;  // WCS
  double m_height = 2.5, m_width = 0, m_refHeight = 0;
  int16_t m_attach = 1, m_direction = 1, m_spacingStyle = 1;
  std::string m_contents;
  OdDbObjectId m_style;
  OdGeVector3d m_normal{0, 0, 1};
  OdGeVector3d m_xdir{1, 0, 0};  // 11, WCS
  double m_spacingFactor = 1;
};

// 3DSOLID, REGION and BODY: the modeler's data kept as it came (no solid modeler here).
class OdDbModelerEntity : public OdDbEntity {
  ODRX_DECLARE_MEMBERS(OdDbModelerEntity);

 public:
  const std::vector<std::string>& acisData() const { assertReadEnabled(); return m_data; }
  void setAcisData(const std::vector<std::string>& d) { assertWriteEnabled(); m_data = d; }
  // Transforms and explodes need a modeler: eNoModeler.
  OdResult transformBy(const OdGeMatrix3d& m) override;
  OdResult explode(std::vector<OdDbEntityPtr>& pieces) const override;
  OdResult dxfInFields(OdDbDxfFiler* f) override;
  void dxfOutFields(OdDbDxfFiler* f) const override;
  OdResult dwgInFields(OdDbDwgFiler* f) override;
  void dwgOutFields(OdDbDwgFiler* f) const override;

 public:
  int16_t m_version = 1;
  std::vector<std::string> m_data;
  OdDbObjectId m_history;  // 3DSOLID's 350
};
class OdDb3dSolid : public OdDbModelerEntity {
  ODRX_DECLARE_MEMBERS(OdDb3dSolid);
};
class OdDbRegion : public OdDbModelerEntity {
  ODRX_DECLARE_MEMBERS(OdDbRegion);
};
class OdDbBody : public OdDbModelerEntity {
  ODRX_DECLARE_MEMBERS(OdDbBody);
};
class OdDbSurface : public OdDbModelerEntity {
  ODRX_DECLARE_MEMBERS(OdDbSurface);

 public:
  int16_t m_uIsolines = 0, m_vIsolines = 0;
};

// IMAGEDEF: the picture file of raster images, kept in the image dictionary.
class OdDbRasterImageDef : public OdDbObject {
  ODRX_DECLARE_MEMBERS(OdDbRasterImageDef);
  ODDB_TABLE_MEMBERS();

 public:
  const std::string& sourceFileName() const { assertReadEnabled(); return m_file; }
  // The file must exist; eInvalidInput otherwise (the definition is left unchanged).
  OdResult setSourceFileName(const std::string& path);
  OdGePoint2d size() const { assertReadEnabled(); return m_size; }
  void setSize(double w, double h) { assertWriteEnabled(); m_size = {w, h}; }
  bool isLoaded() const { assertReadEnabled(); return m_loaded; }
  OdResult load();

 public:
  int32_t m_classVersion = 0;
  std::string m_file;
  OdGePoint2d m_size{1, 1};        // pixels
  OdGePoint2d m_pixelSize{1, 1};   // units per pixel
  bool m_loaded = false;
  int16_t m_resUnits = 0;
};

class OdDbRasterImageDefReactor : public OdDbObject {
  ODRX_DECLARE_MEMBERS(OdDbRasterImageDefReactor);
  ODDB_TABLE_MEMBERS();

 public:
  // Notifications of the image definitions are switched off while the module links them.
  static void setEnable(bool enable);
  static bool isEnabled();
  void erased(const OdDbObject*, bool) override {}
  int32_t m_classVersion = 2;
};

// IMAGE
class OdDbRasterImage : public OdDbEntity {
  ODRX_DECLARE_MEMBERS(OdDbRasterImage);
  ODDB_TABLE_MEMBERS();

 public:
  OdDbObjectId imageDefId() const { assertReadEnabled(); return m_def; }
  OdResult setImageDefId(const OdDbObjectId& id);
  OdDbObjectId reactorId() const { assertReadEnabled(); return m_reactor; }
  void setReactorId(const OdDbObjectId& id) { assertWriteEnabled(); m_reactor = id; }
  // Corner, and the vectors of one pixel along the width and the height.
  void getOrientation(OdGePoint3d& origin, OdGeVector3d& u, OdGeVector3d& v) const;
  OdResult setOrientation(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v);
  OdGePoint2d imageSize() const { assertReadEnabled(); return m_size; }
  OdResult transformBy(const OdGeMatrix3d& m) override;
  OdResult getGeomExtents(OdGeExtents3d& e) const override;

 protected:
  bool subWorldDraw(OdGiWorldDraw* wd) const override;

 public:
  int32_t m_classVersion = 0;
  OdGePoint3d m_origin;
  OdGeVector3d m_u{1, 0, 0}, m_v{0, 1, 0};
  OdGePoint2d m_size{1, 1};
  OdDbObjectId m_def, m_reactor;
  int16_t m_display = 7, m_clipping = 0, m_brightness = 50, m_contrast = 50, m_fade = 0, m_clipType = 1;
  std::vector<OdGePoint2d> m_clip;
};

// VIEWPORT of a layout.
class OdDbViewport : public OdDbEntity {
  ODRX_DECLARE_MEMBERS(OdDbViewport);
  ODDB_TABLE_MEMBERS();

 public:
  OdGePoint3d centerPoint() const { assertReadEnabled(); return m_center; }
  void setCenterPoint(const OdGePoint3d& p) { assertWriteEnabled(); m_center = p; }
  double width() const { assertReadEnabled(); return m_width; }
  double height() const { assertReadEnabled(); return m_height; }
  void setWidth(double w) { assertWriteEnabled(); m_width = w; }
  void setHeight(double h) { assertWriteEnabled(); m_height = h; }
  OdGePoint2d viewCenter() const { assertReadEnabled(); return m_viewCenter; }
  void setViewCenter(const OdGePoint2d& p) { assertWriteEnabled(); m_viewCenter = p; }
  double viewHeight() const { assertReadEnabled(); return m_viewHeight; }
  void setViewHeight(double h) { assertWriteEnabled(); m_viewHeight = h; }
  // Paper units per model unit: height / view height.
  double customScale() const;
  OdResult setCustomScale(double s);
  OdGeVector3d viewDirection() const { assertReadEnabled(); return m_viewDir; }
  void setViewDirection(const OdGeVector3d& v) { assertWriteEnabled(); m_viewDir = v; }
  OdGePoint3d viewTarget() const { assertReadEnabled(); return m_target; }
  void setViewTarget(const OdGePoint3d& p) { assertWriteEnabled(); m_target = p; }
  double twistAngle() const { assertReadEnabled(); return m_twist; }
  void setTwistAngle(double a) { assertWriteEnabled(); m_twist = a; }
  bool isOn() const { assertReadEnabled(); return m_status >= 0 && !(m_flags & 0x20000); }
  void setOn() { assertWriteEnabled(); m_flags &= ~0x20000; if (m_status < 0) m_status = -m_status; }
  void setOff() { assertWriteEnabled(); m_flags |= 0x20000; }
  bool isLocked() const { assertReadEnabled(); return m_flags & 0x4000; }
  void setLocked(bool v) { assertWriteEnabled(); v ? m_flags |= 0x4000 : m_flags &= ~0x4000; }
  // Layers frozen in this viewport only.
  const OdDbObjectIdArray& frozenLayers() const { assertReadEnabled(); return m_frozen; }
  void freezeLayersInViewport(const OdDbObjectIdArray& ids);
  void thawLayersInViewport(const OdDbObjectIdArray& ids);
  bool isLayerFrozenInViewport(const OdDbObjectId& id) const;
  OdResult transformBy(const OdGeMatrix3d& m) override;
  OdResult getGeomExtents(OdGeExtents3d& e) const override;

 protected:
  bool subWorldDraw(OdGiWorldDraw* wd) const override;

 public:
  OdGePoint3d m_center;
  double m_width = 297, m_height = 210;
  int16_t m_status = 1, m_id = 2;
  OdGePoint2d m_viewCenter, m_snapBase, m_snapSpacing{10, 10}, m_gridSpacing{10, 10};
  OdGeVector3d m_viewDir{0, 0, 1};
  OdGePoint3d m_target;
  double m_lens = 50, m_front = 0, m_back = 0, m_viewHeight = 210, m_snapAngle = 0, m_twist = 0;
  int16_t m_circleSides = 1000;
  OdDbObjectIdArray m_frozen;
  int32_t m_flags = 32864;
  OdDbObjectId m_clip;
  std::string m_plotStyleSheet;
  int16_t m_renderMode = 0, m_ucsPerViewport = 0, m_ucsIcon = 0, m_orthoType = 0;
  OdGePoint3d m_ucsOrigin;
  OdGeVector3d m_ucsX{1, 0, 0}, m_ucsY{0, 1, 0};
  double m_elevation = 0;
  int16_t m_shadePlot = 0, m_gridMajor = 5;
};

// LEADER
class OdDbLeader : public OdDbCurve {
  ODRX_DECLARE_MEMBERS(OdDbLeader);
  ODDB_TABLE_MEMBERS();

 public:
  int numVertices() const { assertReadEnabled(); return static_cast<int>(m_points.size()); }
  OdGePoint3d vertexAt(int i) const { assertReadEnabled(); return i >= 0 && i < numVertices() ? m_points[i] : OdGePoint3d(); }
  void appendVertex(const OdGePoint3d& p) { assertWriteEnabled(); m_points.push_back(p); }
  OdResult setVertexAt(int i, const OdGePoint3d& p);
  bool hasArrowHead() const { assertReadEnabled(); return m_arrow != 0; }
  void enableArrowHead() { assertWriteEnabled(); m_arrow = 1; }
  void disableArrowHead() { assertWriteEnabled(); m_arrow = 0; }
  OdDbObjectId dimensionStyle() const { assertReadEnabled(); return m_dimstyle; }
  void setDimensionStyle(const OdDbObjectId& id) { assertWriteEnabled(); m_dimstyle = id; }
  OdDbObjectId annotationObjId() const { assertReadEnabled(); return m_annotation; }
  void attachAnnotation(const OdDbObjectId& id) { assertWriteEnabled(); m_annotation = id; }
  OdResult transformBy(const OdGeMatrix3d& m) override;
  OdResult getGeomExtents(OdGeExtents3d& e) const override;

 protected:
  bool subWorldDraw(OdGiWorldDraw* wd) const override;

 public:
  OdDbObjectId m_dimstyle;
  int16_t m_arrow = 1, m_pathType = 0, m_creation = 3, m_hookDir = 0, m_hook = 0;
  double m_textHeight = 0, m_textWidth = 0;
  std::vector<OdGePoint3d> m_points;
  OdDbObjectId m_annotation;
  OdGeVector3d m_normal{0, 0, 1}, m_horizDir{1, 0, 0}, m_blockOffset, m_annoOffset;
};

typedef OdSmartPtr<OdDbFace> OdDbFacePtr;
typedef OdSmartPtr<OdDbSolid> OdDbSolidPtr;
typedef OdSmartPtr<OdDbRay> OdDbRayPtr;
typedef OdSmartPtr<OdDbXline> OdDbXlinePtr;
typedef OdSmartPtr<OdDbMText> OdDbMTextPtr;
typedef OdSmartPtr<OdDb3dSolid> OdDb3dSolidPtr;
typedef OdSmartPtr<OdDbRegion> OdDbRegionPtr;
typedef OdSmartPtr<OdDbBody> OdDbBodyPtr;
typedef OdSmartPtr<OdDbSurface> OdDbSurfacePtr;
typedef OdSmartPtr<OdDbRasterImageDef> OdDbRasterImageDefPtr;
typedef OdSmartPtr<OdDbRasterImageDefReactor> OdDbRasterImageDefReactorPtr;
typedef OdSmartPtr<OdDbRasterImage> OdDbRasterImagePtr;
typedef OdSmartPtr<OdDbViewport> OdDbViewportPtr;
typedef OdSmartPtr<OdDbLeader> OdDbLeaderPtr;
