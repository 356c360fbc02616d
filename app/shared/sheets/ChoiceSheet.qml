pragma Singleton

import QtQuick
import Varmesh.Sheets
import Varmesh.Router

// Opens the sheet of labelled choices (ChoiceSheetPopup) over the whole window:
//   ChoiceSheet.show(context, onSelected, options, currentValue, title)
// `options` is a list of {value, label}; the row whose value equals `currentValue` exactly is
// marked; choosing a row closes the sheet and then calls onSelected(value). Closing it any other
// way calls nothing. Returns the sheet, whose `closed` signal tells when it is gone.
QtObject {
    readonly property Component sheet: Component {
        ChoiceSheetPopup {}
    }

    function show(context, onSelected, options, currentValue, title) {
        const host = context ? context : RootNavigator.navigator
        if (!host)
            return null
        const popup = sheet.createObject(host, {
            options: options,
            currentValue: currentValue === undefined || currentValue === null ? "" : currentValue,
            hasCurrentValue: currentValue !== undefined && currentValue !== null,
            title: title,
            selectedCallback: onSelected
        })
        popup.closed.connect(popup, popup.destroy)
        popup.open()
        return popup
    }
}
