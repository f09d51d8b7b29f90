export { wireFileCommands, freshDocument, DOWNLOAD_EVENT } from './commands';
export { serializeDocument } from './serialize-document';
export { downloadFile } from './download-file';
export { makeFilePicker } from './file-picker';
export { fileNameBase } from './file-names';
