REM Readers that run inside the server. Across the bridge every call costs a round trip,
REM and a body of a few thousand paragraphs costs seconds to read that way; here it costs
REM a fraction of one. They number the body's elements alike (paragraphs and tables, in
REM order, anything else skipped). On any error they return Empty and the caller reads the
REM slow way.
Option Explicit

REM The fields of ReadBody's result, by index (LoBodyScan.h numbers them alike): the first
REM BODY_COUNT entries of each per-element array are filled; kinds 0 paragraph, 1 table; a
REM table's cells follow the cells of the tables before it in the cell names and texts.
Const BODY_COUNT = 0
Const BODY_KINDS = 1
Const BODY_OBJECTS = 2
Const BODY_TEXTS = 3
Const BODY_BREAK_TYPES = 4
Const BODY_PAGE_DESC_NAMES = 5
Const BODY_PAGE_STYLE_NAMES = 6
Const BODY_LIST_IDS = 7
Const BODY_LIST_LABELS = 8
Const BODY_CELL_COUNTS = 9
Const BODY_CELL_TOTAL = 10
Const BODY_CELL_NAMES = 11
Const BODY_CELL_TEXTS = 12
Const BODY_FIELDS = 13

REM The fields of PageStarts' result, by index: for each of PAGES_COUNT pages the element
REM holding its start, the offset into a paragraph's text, the cell of a table, the view's
REM number of the page; then the number of body elements the walk counted.
Const PAGES_COUNT = 0
Const PAGES_ELEMENTS = 1
Const PAGES_OFFSETS = 2
Const PAGES_CELLS = 3
Const PAGES_NUMBERS = 4
Const PAGES_ELEMENT_COUNT = 5
Const PAGES_FIELDS = 6

REM The fields of InlineObjects' result: for each of INLINE_COUNT objects anchored as
REM characters in the body's paragraphs, the element holding it and its offset into the
REM paragraph's text (getString leaves such objects out).
Const INLINE_COUNT = 0
Const INLINE_ELEMENTS = 1
Const INLINE_OFFSETS = 2
Const INLINE_FIELDS = 3

REM The fields of BodyIndex's result: the first BODYINDEX_PARA_COUNT of the body's paragraphs
REM with their element numbers, the names of the first BODYINDEX_TABLE_COUNT of its tables with
REM theirs, and the number of elements counted.
Const BODYINDEX_PARAS = 0
Const BODYINDEX_PARA_ELEMS = 1
Const BODYINDEX_PARA_COUNT = 2
Const BODYINDEX_TABLES = 3
Const BODYINDEX_TABLE_ELEMS = 4
Const BODYINDEX_TABLE_COUNT = 5
Const BODYINDEX_COUNT = 6

Function ReadBody(oText As Object) As Variant
    On Error GoTo Failed
    ReadBody = ReadElements(oText.createEnumeration())
    Exit Function
Failed:
    ReadBody = Empty
End Function

REM The same without the first nSkip elements, which an edit further on left as they were:
REM they are passed over, not read.
Function ReadBodyFrom(oText As Object, nSkip As Long) As Variant
    Dim oEnum As Object, i As Long
    On Error GoTo Failed
    oEnum = oText.createEnumeration()
    For i = 1 To nSkip
        If Not oEnum.hasMoreElements() Then GoTo Failed
        oEnum.nextElement()
    Next i
    ReadBodyFrom = ReadElements(oEnum)
    Exit Function
Failed:
    ReadBodyFrom = Empty
End Function

REM The same from the paragraph oFrom on: the enumeration of a range that starts there, which
REM passes over nothing before it.
Function ReadBodyAfter(oText As Object, oFrom As Object) As Variant
    Dim oCursor As Object
    On Error GoTo Failed
    oCursor = oText.createTextCursorByRange(oFrom.getStart())
    oCursor.gotoEnd(True)
    ReadBodyAfter = ReadElements(oCursor.createEnumeration())
    Exit Function
Failed:
    ReadBodyAfter = Empty
End Function

Function ReadElements(oEnum As Object) As Variant
    On Error GoTo Failed
    Dim kinds() As Long, objs() As Object, texts() As String, breaks() As Long
    Dim descs() As String, styles() As String, listIds() As String, labels() As String
    Dim cellCounts() As Long, cellNames() As String, cellTexts() As String
    Dim n As Long, c As Long, cap As Long, cellCap As Long, i As Long
    Dim oItem As Object, names As Variant, values As Variant, props(4) As String
    REM One call per paragraph for its properties: every call from Basic has its price too.
    props(0) = "BreakType"
    props(1) = "PageDescName"
    props(2) = "PageStyleName"
    props(3) = "ListId"
    props(4) = "ListLabelString"
    cap = 16
    cellCap = 16
    ReDim kinds(cap - 1) As Long, objs(cap - 1) As Object, texts(cap - 1) As String
    ReDim breaks(cap - 1) As Long, descs(cap - 1) As String, styles(cap - 1) As String
    ReDim listIds(cap - 1) As String, labels(cap - 1) As String, cellCounts(cap - 1) As Long
    ReDim cellNames(cellCap - 1) As String, cellTexts(cellCap - 1) As String
    Do While oEnum.hasMoreElements()
        oItem = oEnum.nextElement()
        If n >= cap Then
            cap = cap * 2
            ReDim Preserve kinds(cap - 1) As Long, objs(cap - 1) As Object
            ReDim Preserve texts(cap - 1) As String, breaks(cap - 1) As Long
            ReDim Preserve descs(cap - 1) As String, styles(cap - 1) As String
            ReDim Preserve listIds(cap - 1) As String, labels(cap - 1) As String
            ReDim Preserve cellCounts(cap - 1) As Long
        End If
        If oItem.supportsService("com.sun.star.text.Paragraph") Then
            kinds(n) = 0
            objs(n) = oItem
            texts(n) = oItem.getString()
            values = oItem.getPropertyValues(props)
            breaks(n) = values(0)
            descs(n) = values(1)
            styles(n) = values(2)
            listIds(n) = values(3)
            labels(n) = values(4)
            n = n + 1
        ElseIf oItem.supportsService("com.sun.star.text.TextTable") Then
            kinds(n) = 1
            objs(n) = oItem
            descs(n) = oItem.PageDescName
            names = oItem.getCellNames()
            cellCounts(n) = UBound(names) + 1
            Do While c + cellCounts(n) > cellCap
                cellCap = cellCap * 2
                ReDim Preserve cellNames(cellCap - 1) As String, cellTexts(cellCap - 1) As String
            Loop
            For i = 0 To UBound(names)
                cellNames(c) = names(i)
                cellTexts(c) = oItem.getCellByName(names(i)).getString()
                c = c + 1
            Next i
            n = n + 1
        End If
    Loop
    REM Unused entries would cross the bridge too.
    If n > 0 Then
        ReDim Preserve kinds(n - 1) As Long, objs(n - 1) As Object
        ReDim Preserve texts(n - 1) As String, breaks(n - 1) As Long
        ReDim Preserve descs(n - 1) As String, styles(n - 1) As String
        ReDim Preserve listIds(n - 1) As String, labels(n - 1) As String
        ReDim Preserve cellCounts(n - 1) As Long
    End If
    If c > 0 Then
        ReDim Preserve cellNames(c - 1) As String, cellTexts(c - 1) As String
    End If
    Dim result(BODY_FIELDS - 1) As Variant
    result(BODY_COUNT) = n
    result(BODY_KINDS) = kinds
    result(BODY_OBJECTS) = objs
    result(BODY_TEXTS) = texts
    result(BODY_BREAK_TYPES) = breaks
    result(BODY_PAGE_DESC_NAMES) = descs
    result(BODY_PAGE_STYLE_NAMES) = styles
    result(BODY_LIST_IDS) = listIds
    result(BODY_LIST_LABELS) = labels
    result(BODY_CELL_COUNTS) = cellCounts
    result(BODY_CELL_TOTAL) = c
    result(BODY_CELL_NAMES) = cellNames
    result(BODY_CELL_TEXTS) = cellTexts
    ReadElements = result
    Exit Function
Failed:
    ReadElements = Empty
End Function

REM The objects anchored as characters in a portion of a paragraph ("Frame" portions hold
REM them): characters that getString leaves out.
Function AsCharObjectsOf(oPortion As Object) As Long
    Dim oContents As Object, n As Long
    If oPortion.TextPortionType = "Frame" Then
        oContents = oPortion.createContentEnumeration("com.sun.star.text.TextContent")
        Do While oContents.hasMoreElements()
            If oContents.nextElement().AnchorType = _
                com.sun.star.text.TextContentAnchorType.AS_CHARACTER Then n = n + 1
        Loop
    End If
    AsCharObjectsOf = n
End Function

REM The same for oRange (a paragraph, or part of one).
Function AsCharObjectsIn(oRange As Object) As Long
    Dim oParas As Object, oPortions As Object, n As Long
    oParas = oRange.createEnumeration()
    Do While oParas.hasMoreElements()
        oPortions = oParas.nextElement().createEnumeration()
        Do While oPortions.hasMoreElements()
            n = n + AsCharObjectsOf(oPortions.nextElement())
        Loop
    Loop
    AsCharObjectsIn = n
End Function

REM The index into paras (the first np of them, in the body's order) of the paragraph that
REM holds oPoint.
Function ParagraphHolding(oText As Object, paras() As Object, np As Long, oPoint As Object) As Long
    Dim lo As Long, hi As Long, mid As Long, found As Long
    lo = 0
    hi = np - 1
    Do While lo <= hi
        mid = (lo + hi) \ 2
        If oText.compareRegionStarts(paras(mid), oPoint) >= 0 Then
            found = mid
            lo = mid + 1
        Else
            hi = mid - 1
        End If
    Loop
    ParagraphHolding = found
End Function

REM The body's paragraphs and tables in order (the BODYINDEX_ fields), numbered as the readers
REM number elements.
Function BodyIndex(oText As Object) As Variant
    Dim oEnum As Object, oItem As Object
    Dim paras() As Object, paraElems() As Long, np As Long
    Dim tableNames() As String, tableElems() As Long, nt As Long, n As Long
    Dim cap As Long
    cap = 256
    ReDim paras(cap - 1) As Object, paraElems(cap - 1) As Long
    ReDim tableNames(15) As String, tableElems(15) As Long
    oEnum = oText.createEnumeration()
    Do While oEnum.hasMoreElements()
        oItem = oEnum.nextElement()
        If oItem.supportsService("com.sun.star.text.Paragraph") Then
            If np >= cap Then
                cap = cap * 2
                ReDim Preserve paras(cap - 1) As Object, paraElems(cap - 1) As Long
            End If
            paras(np) = oItem
            paraElems(np) = n
            np = np + 1
            n = n + 1
        ElseIf oItem.supportsService("com.sun.star.text.TextTable") Then
            If nt > UBound(tableNames) Then
                ReDim Preserve tableNames(2 * nt) As String, tableElems(2 * nt) As Long
            End If
            tableNames(nt) = oItem.getName()
            tableElems(nt) = n
            nt = nt + 1
            n = n + 1
        End If
    Loop
    BodyIndex = Array(paras, paraElems, np, tableNames, tableElems, nt, n)
End Function

REM Objects anchored as characters in the body's paragraphs (the INLINE_ fields), in the order
REM of the body. Pages can begin between them where a paragraph holds nothing else.
Function InlineObjects(oDoc As Object) As Variant
    On Error GoTo Failed
    Dim oText As Object, oShapes As Object, oShape As Object, oAnchor As Object
    Dim oPortions As Object, oPortion As Object, body As Variant, indexed As Boolean
    Dim paras() As Object, paraElems() As Long, np As Long
    Dim marks() As Boolean, anyMarked As Boolean, i As Long, k As Long
    Dim elems() As Long, offsets() As Long, count As Long, cap As Long, offset As Long
    oText = oDoc.getText()
    oShapes = oDoc.getDrawPage()
    cap = 16
    ReDim elems(cap - 1) As Long, offsets(cap - 1) As Long
    For i = 0 To oShapes.getCount() - 1
        oShape = oShapes.getByIndex(i)
        If oShape.AnchorType = com.sun.star.text.TextContentAnchorType.AS_CHARACTER Then
            oAnchor = oShape.getAnchor()
            If EqualUnoObjects(oAnchor.getText(), oText) Then
                REM The body's paragraphs, read once there is something to look for.
                If Not indexed Then
                    indexed = True
                    body = BodyIndex(oText)
                    paras = body(BODYINDEX_PARAS)
                    paraElems = body(BODYINDEX_PARA_ELEMS)
                    np = body(BODYINDEX_PARA_COUNT)
                    If np = 0 Then Exit For
                    ReDim marks(np - 1) As Boolean
                End If
                marks(ParagraphHolding(oText, paras, np, oAnchor)) = True
                anyMarked = True
            End If
        End If
    Next i
    If anyMarked Then
        For i = 0 To np - 1
            If marks(i) Then
                offset = 0
                oPortions = paras(i).createEnumeration()
                Do While oPortions.hasMoreElements()
                    oPortion = oPortions.nextElement()
                    For k = 1 To AsCharObjectsOf(oPortion)
                        If count >= cap Then
                            cap = cap * 2
                            ReDim Preserve elems(cap - 1) As Long, offsets(cap - 1) As Long
                        End If
                        elems(count) = paraElems(i)
                        offsets(count) = offset
                        count = count + 1
                    Next k
                    offset = offset + Len(oPortion.getString())
                Loop
            End If
        Next i
    End If
    If count > 0 Then
        ReDim Preserve elems(count - 1) As Long, offsets(count - 1) As Long
    End If
    Dim result(INLINE_FIELDS - 1) As Variant
    result(INLINE_COUNT) = count
    result(INLINE_ELEMENTS) = elems
    result(INLINE_OFFSETS) = offsets
    InlineObjects = result
    Exit Function
Failed:
    InlineObjects = Empty
End Function

REM Walks the pages with the view cursor (the PAGES_ fields): where each page starts, as the
REM element holding it and, for a paragraph, the offset into its text, for a table the name of
REM the cell (of the body's own table when tables nest). Element -1: a page that starts outside
REM the body.
Function PageStarts(oDoc As Object) As Variant
    On Error GoTo Failed
    Dim oText As Object, body As Variant
    Dim paras() As Object, paraElems() As Long, np As Long
    Dim tableNames() As String, tableElems() As Long, nt As Long, n As Long
    oText = oDoc.getText()
    body = BodyIndex(oText)
    paras = body(BODYINDEX_PARAS)
    paraElems = body(BODYINDEX_PARA_ELEMS)
    np = body(BODYINDEX_PARA_COUNT)
    tableNames = body(BODYINDEX_TABLES)
    tableElems = body(BODYINDEX_TABLE_ELEMS)
    nt = body(BODYINDEX_TABLE_COUNT)
    n = body(BODYINDEX_COUNT)

    Dim elems() As Long, offsets() As Long, cells() As String, numbers() As Long
    Dim count As Long, pageCap As Long
    Dim oView As Object, oPoint As Object, oCursor As Object, oTable As Object, oCell As Object
    Dim oAnchor As Object, found As Long
    Dim page As Long, depth As Long, k As Long, elem As Long, cellName As String
    pageCap = 64
    ReDim elems(pageCap - 1) As Long, offsets(pageCap - 1) As Long, cells(pageCap - 1) As String
    ReDim numbers(pageCap - 1) As Long
    oView = oDoc.getCurrentController().getViewCursor()
    oView.jumpToFirstPage()
    oView.jumpToStartOfPage()
    Do
        If count >= pageCap Then
            pageCap = pageCap * 2
            ReDim Preserve elems(pageCap - 1) As Long, offsets(pageCap - 1) As Long
            ReDim Preserve cells(pageCap - 1) As String, numbers(pageCap - 1) As Long
        End If
        elems(count) = -1
        offsets(count) = 0
        cells(count) = ""
        oPoint = oView.getStart()
        If EqualUnoObjects(oView.getText(), oText) And np > 0 Then
            found = ParagraphHolding(oText, paras, np, oPoint)
            oCursor = oText.createTextCursorByRange(paras(found).getStart())
            oCursor.gotoRange(oPoint, True)
            elems(count) = paraElems(found)
            REM Objects anchored as characters count one each, as in the positions.
            offsets(count) = Len(oCursor.getString()) + AsCharObjectsIn(oCursor)
        Else
            oTable = oView.TextTable
            oCell = oView.Cell
            For depth = 0 To 15
                If IsNull(oTable) Or IsEmpty(oTable) Then Exit For
                elem = -1
                For k = 0 To nt - 1
                    If tableNames(k) = oTable.getName() Then elem = tableElems(k)
                Next k
                If elem >= 0 Then
                    cellName = ""
                    If Not (IsNull(oCell) Or IsEmpty(oCell)) Then cellName = oCell.CellName
                    elems(count) = elem
                    cells(count) = cellName
                    Exit For
                End If
                oAnchor = oTable.getAnchor()
                oTable = oAnchor.TextTable
                oCell = oAnchor.Cell
            Next depth
        End If
        page = oView.getPage()
        numbers(count) = page
        count = count + 1
        If Not oView.jumpToNextPage() Then Exit Do
        If oView.getPage() <= page Then Exit Do
        oView.jumpToStartOfPage()
    Loop
    Dim result(PAGES_FIELDS - 1) As Variant
    result(PAGES_COUNT) = count
    result(PAGES_ELEMENTS) = elems
    result(PAGES_OFFSETS) = offsets
    result(PAGES_CELLS) = cells
    result(PAGES_NUMBERS) = numbers
    result(PAGES_ELEMENT_COUNT) = n
    PageStarts = result
    Exit Function
Failed:
    PageStarts = Empty
End Function
