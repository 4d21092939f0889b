// Ids for test fixtures, branded as the wire readers brand them.
import { messageIdSchema, sessionIdSchema, type MessageId, type SessionId } from "@orvane/business/validation/ids";

export const sid = (value: string): SessionId => sessionIdSchema.parse(value);
export const mid = (value: string): MessageId => messageIdSchema.parse(value);
